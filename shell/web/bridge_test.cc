#include "web/bridge.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <vector>

#include "assembly/startup.h"
#include "catalog/connection.h"
#include "qt_host.h"
#include "qt_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise::shell {
namespace {

using ::testing::HasSubstr;

struct Answer {
  int id;
  bool ok;
  Json value;
};

// The bridge in front of the real core, started with the app's own Host on
// a temporary data directory.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::qt_test_app();
    auto started = start_core(host_);
    ASSERT_TRUE(started) << started.error();
    core_ = std::move(*started);
    QObject::connect(&bridge_, &Bridge::answered, [this](int id, bool ok, const QString& value) {
      answers_.push_back({id, ok, Json::parse(value.toStdString())});
      sequence_.push_back("answer " + std::to_string(id));
    });
    QObject::connect(&bridge_, &Bridge::answerStored, [this](int id, bool ok, const QString& url) {
      auto json = bridge_.answers().take(QUrl(url));
      answers_.push_back({id, ok, json ? Json::parse(json->toStdString()) : Json("(nothing stored)")});
      sequence_.push_back("stored answer " + std::to_string(id));
    });
    QObject::connect(&bridge_, &Bridge::eventsRaised, [this](const QStringList& names, const QStringList& payloads) {
      ASSERT_EQ(names.size(), payloads.size());
      ++deliveries_;
      for (qsizetype i = 0; i < names.size(); ++i) {
        events_.emplace_back(names[i].toStdString(), Json::parse(payloads[i].toStdString()));
        sequence_.push_back(names[i].toStdString());
      }
    });
  }

  void TearDown() override { pool_.waitForDone(); }

  Answer call(int id, const QString& command, const QString& args) {
    const size_t before = answers_.size();
    bridge_.invoke(id, command, args);
    EXPECT_TRUE(testing::spin_until([&] { return answers_.size() > before; }));
    return answers_.back();
  }

  loupewise::testing::TempDir dir_;
  QThreadPool pool_;
  Bridge bridge_{pool_};
  GuiThread gui_;
  FolderPicker picker_{gui_, {}};
  QtHost host_{dir_.path(), bridge_, picker_, gui_};
  Core core_;
  std::vector<Answer> answers_;
  std::vector<std::pair<std::string, Json>> events_;
  std::vector<std::string> sequence_;  // answers and events as they reached the page
  int deliveries_ = 0;                 // messages that carried events
};

TEST_F(BridgeTest, RefusesRequestsUntilTheCoreServes) {
  Answer early = call(1, "get_app_data_path", "{}");
  EXPECT_FALSE(early.ok);
  EXPECT_EQ(early.value, "The back end is not ready yet: get_app_data_path");
}

struct RequestCase {
  const char* name;
  const char* command;
  const char* args;
  bool ok;
  const char* text;  // the answer (or part of the error) as text
};

TEST_F(BridgeTest, AnswersEachRequestWithItsOutcome) {
  bridge_.serve(*core_.dispatcher);
  const std::string data_folder = (dir_.path() / "loupewise").string();
  const std::string deep = R"({"filename":"f","data":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  const RequestCase cases[] = {
      {"success", "get_app_data_path", "{}", true, data_folder.c_str()},
      {"unknown_command", "delete_everything", "{}", false, "Unknown command: delete_everything"},
      {"wrong_type", "get_assets_window", R"({"folderId":"f","filter":"all","offset":"0","limit":10})", false,
       "invalid args `offset` for command `get_assets_window`"},
      {"snake_case_key", "set_asset_rating", R"({"asset_id":"a","ratingTag":"keep"})", false,
       "invalid args `assetId`"},
      {"not_json", "get_app_data_path", "{oops", false, "not valid JSON"},
      {"too_deep", "save_emergency_data", deep.c_str(), false,
       "invalid args for command `save_emergency_data`: the JSON nests deeper than 512 levels"},
  };
  int id = 100;
  for (const auto& c : cases) {
    Answer answer = call(++id, c.command, c.args);
    EXPECT_EQ(answer.id, id) << c.name;
    EXPECT_EQ(answer.ok, c.ok) << c.name;
    ASSERT_TRUE(answer.value.is_string()) << c.name;
    EXPECT_THAT(answer.value.get<std::string>(), HasSubstr(c.text)) << c.name;
  }
}

TEST_F(BridgeTest, LargeAnswersAreStoredForThePageToReadOnce) {
  const Json big = Json::array({std::string(Bridge::kInlineAnswerLimit, 'x')});
  const Json small = Json::array({std::string(100, 'y')});
  core_.dispatcher->bind("get_assets_window",
                         [&](const Json& args, CommandContext&) { return Outcome::success(args["limit"] == 1 ? small : big); });
  core_.dispatcher->bind("get_exif_metadata", [&](const Json&, CommandContext&) { return Outcome::failure(big); });
  bridge_.serve(*core_.dispatcher);
  const char* window = R"({"folderId":"f","filter":"all","offset":0,"limit":%1})";

  EXPECT_EQ(call(1, "get_assets_window", QString(window).arg(1)).value, small);
  Answer stored = call(2, "get_assets_window", QString(window).arg(2));
  EXPECT_TRUE(stored.ok);
  EXPECT_EQ(stored.value, big);
  Answer failed = call(3, "get_exif_metadata", R"({"assetId":"a"})");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.value, big);
  EXPECT_THAT(sequence_, ::testing::ElementsAre("answer 1", "stored answer 2", "stored answer 3"));
}

TEST(AnswerStore, HandsEachAnswerOverOnceAndForgetsUnclaimedOnes) {
  AnswerStore store;
  const QString url = store.put("[1,2,3]");
  EXPECT_TRUE(url.startsWith("ipc://localhost/"));
  const QString token = url.section('/', -1);
  EXPECT_EQ(store.take(QUrl("ipc://elsewhere/" + token)), std::nullopt);
  EXPECT_EQ(store.take(QUrl("asset://localhost/" + token)), std::nullopt);
  EXPECT_EQ(store.take(QUrl(url)), QByteArray("[1,2,3]"));
  EXPECT_EQ(store.take(QUrl(url)), std::nullopt);

  store.keep_for = std::chrono::seconds(0);
  const QString unclaimed = store.put("old");
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  store.put("new");  // storing drops what waited too long
  EXPECT_EQ(store.take(QUrl(unclaimed)), std::nullopt);
}

TEST_F(BridgeTest, EventsACommandEmitsArriveBeforeItsAnswer) {
  core_.dispatcher->bind("flush_preview_results", [](const Json&, CommandContext& ctx) {
    for (int i = 0; i < 3; ++i) ctx.host.emit("preview://ready", Json{{"asset_id", std::to_string(i)}});
    return Outcome::success(3);
  });
  bridge_.serve(*core_.dispatcher);
  Answer answer = call(7, "flush_preview_results", "{}");
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.value, 3);
  EXPECT_THAT(sequence_, ::testing::ElementsAre("preview://ready", "preview://ready", "preview://ready", "answer 7"));
  ASSERT_EQ(events_.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(events_[i].first, "preview://ready");
    EXPECT_EQ(events_[i].second["asset_id"], std::to_string(i));
  }
}

TEST_F(BridgeTest, EventsFromManyThreadsKeepEachThreadsOrder) {
  constexpr int kThreads = 4, kEach = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([this, t] {
      for (int i = 0; i < kEach; ++i) host_.emit("scan://progress", Json{{"thread", t}, {"n", i}});
    });
  for (auto& thread : threads) thread.join();
  ASSERT_TRUE(testing::spin_until([&] { return events_.size() == size_t(kThreads * kEach); }));
  std::map<int, int> next;
  for (const auto& [name, payload] : events_) {
    const int t = payload["thread"];
    EXPECT_EQ(payload["n"], next[t]++) << "thread " << t;
  }
}

TEST_F(BridgeTest, ABurstOfEventsReachesThePageInOneMessage) {
  std::thread burst([this] {
    for (int i = 0; i < 1000; ++i) host_.emit("preview://ready", Json{{"asset_id", std::to_string(i)}});
  });
  burst.join();
  ASSERT_TRUE(testing::spin_until([&] { return events_.size() == 1000u; }));
  EXPECT_EQ(deliveries_, 1);
  EXPECT_EQ(events_.back().second["asset_id"], "999");
  host_.emit("scan://started", Json::object());  // a later event is delivered on its own
  ASSERT_TRUE(testing::spin_until([&] { return events_.size() == 1001u; }));
  EXPECT_EQ(deliveries_, 2);
}

TEST_F(BridgeTest, DeliversNothingOnceClosed) {
  bridge_.serve(*core_.dispatcher);
  bridge_.close();
  bridge_.invoke(1, "get_app_data_path", "{}");
  host_.emit("scan://started", Json::object());
  pool_.waitForDone();
  QCoreApplication::processEvents();
  EXPECT_TRUE(answers_.empty());
  EXPECT_TRUE(events_.empty());
}

}  // namespace
}  // namespace loupewise::shell
