#include "services/services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>

#include "services/dialogs.h"
#include "qt_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise::shell {
namespace {

struct Answer {
  int id;
  bool ok;
  Json value;
};

class Services : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::qt_test_app();
    QObject::connect(&services_, &ShellServices::answered, [this](int id, bool ok, const QString& value) {
      answers_.push_back({id, ok, Json::parse(value.toStdString())});
      sequence_.push_back("answer " + std::to_string(id));
    });
    QObject::connect(&services_, &ShellServices::notified, [this](const QString& name, const QString&) {
      sequence_.push_back(name.toStdString());
    });
  }
  void TearDown() override { pool_.waitForDone(); }

  Answer call(int id, const QString& service, const QString& args = "{}") {
    const size_t before = answers_.size();
    services_.call(id, service, args);
    EXPECT_TRUE(testing::spin_until([&] { return answers_.size() > before; }));
    return answers_.back();
  }

  QThreadPool pool_;
  ShellServices services_;
  std::vector<Answer> answers_;
  std::vector<std::string> sequence_;
};

TEST_F(Services, AnswersEachCallOnceWithItsIdAndRefusesWhatItCannotRun) {
  services_.add("echo.twice", [](const Json& args, ServiceReply reply) {
    auto text = text_arg(args, "text");
    if (!text) return reply.fail(text.error());
    reply.ok(*text + *text);
    reply.ok("a second answer is dropped");
    reply.fail("so is a late failure");
  });
  EXPECT_EQ(call(1, "echo.twice", R"({"text":"ab"})").value, "abab");
  const std::string deep = R"({"text":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  const std::tuple<const char*, const char*, const char*> refused[] = {
      {"echo.nothing", "{}", "Unknown desktop service: echo.nothing"},
      {"echo.twice", "{oops", "The arguments of echo.twice are not a JSON object: the text is not valid JSON"},
      {"echo.twice", deep.c_str(),
       "The arguments of echo.twice are not a JSON object: the JSON nests deeper than 512 levels"},
      {"echo.twice", "[1]", "The arguments of echo.twice are not a JSON object"},
      {"echo.twice", R"({"text":5})", "The argument `text` must be a text"},
  };
  int id = 10;
  for (const auto& [service, args, error] : refused) {
    Answer answer = call(++id, service, args);
    EXPECT_EQ(answer.id, id);
    EXPECT_FALSE(answer.ok) << service << " " << args;
    EXPECT_EQ(answer.value, error);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(answers_.size(), 6u);
}

TEST_F(Services, NotificationsAndAnswersKeepTheirOrderAcrossThreads) {
  services_.add("work", on_worker(pool_, [this](const Json&, ServiceReply reply) {
                  services_.notify("progress", Json{{"step", 1}});
                  services_.notify("progress", Json{{"step", 2}});
                  reply.ok();
                }));
  call(5, "work");
  EXPECT_THAT(sequence_, ::testing::ElementsAre("progress", "progress", "answer 5"));
}

TEST_F(Services, DeliversNothingOnceClosed) {
  services_.add("now", [](const Json&, ServiceReply reply) { reply.ok(); });
  services_.close();
  services_.call(1, "now", "{}");
  services_.notify("progress", Json::object());
  QCoreApplication::processEvents();
  EXPECT_TRUE(sequence_.empty());
}

class ScriptedDialogs : public ::testing::Test {
 protected:
  void SetUp() override { testing::qt_test_app(); }
  QString file(const char* name) { return QString::fromStdString((dir_.path() / name).string()); }
  loupewise::testing::TempDir dir_;
};

TEST_F(ScriptedDialogs, AnswerQuestionsFromTheFileAndRecordWhatWasShown) {
  {
    QFile answers(file("answers"));
    ASSERT_TRUE(answers.open(QIODevice::WriteOnly));
    answers.write("yes\nno\nok\n");
  }
  Dialogs dialogs(file("answers"));
  std::vector<bool> said;
  dialogs.confirm({"", "Update available: 0.2.0\n\nWould you like to install this update now?", "", ""},
                  [&](bool yes) { said.push_back(yes); });
  dialogs.confirm({"Restart", "Restart now?", "", ""}, [&](bool yes) { said.push_back(yes); });
  bool dismissed = false;
  dialogs.message({"", "Update failed", "", ""}, MessageLevel::Error, [&] { dismissed = true; });
  dialogs.confirm({"", "Nothing scripted", "", ""}, [&](bool yes) { said.push_back(yes); });
  EXPECT_THAT(said, ::testing::ElementsAre(true, false, false));
  EXPECT_TRUE(dismissed);

  QFile shown(file("answers.shown"));
  ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
  std::vector<nlohmann::json> records;
  for (const QByteArray& line : shown.readAll().split('\n'))
    if (!line.isEmpty()) records.push_back(nlohmann::json::parse(line.toStdString()));
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0], nlohmann::json::parse(R"({"kind":"confirm","title":"Loupewise",
      "message":"Update available: 0.2.0\n\nWould you like to install this update now?"})"));
  EXPECT_EQ(records[1]["title"], "Restart");
  EXPECT_EQ(records[2]["kind"], "message");
}

// The real box: open() returns at once and the answer comes when a button is
// clicked.
TEST(Dialogs, AskWithoutWaitingAndAnswerWithTheClickedButton) {
  testing::qt_test_app();
  Dialogs dialogs{QString()};
  const std::pair<const char*, bool> clicks[] = {{"Install", true}, {"Later", false}};
  for (const auto& [button, expected] : clicks) {
    std::optional<bool> said;
    dialogs.confirm({"Update", "Install now?", "Install", "Later"}, [&](bool yes) { said = yes; });
    EXPECT_FALSE(said) << "the call returned before an answer";
    QMessageBox* box = nullptr;
    ASSERT_TRUE(testing::spin_until([&] {
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* candidate = qobject_cast<QMessageBox*>(widget); candidate && candidate->isVisible()) box = candidate;
      return box != nullptr;
    }));
    EXPECT_EQ(box->text(), "Install now?");
    for (QAbstractButton* candidate : box->buttons())
      if (candidate->text() == button) candidate->click();
    ASSERT_TRUE(testing::spin_until([&] { return said.has_value(); }));
    EXPECT_EQ(*said, expected) << button;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace loupewise::shell
