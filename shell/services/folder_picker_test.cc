#include "services/folder_picker.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QTimer>

#include <atomic>
#include <future>

#include "qt_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise::shell {
namespace {

using Kind = FolderPick::Kind;

class ScriptedPicks : public ::testing::Test {
 protected:
  QString answers() { return QString::fromStdString((dir_.path() / "picks").string()); }
  void write(const QByteArray& content, QIODevice::OpenMode mode = QIODevice::WriteOnly) {
    QFile file(answers());
    ASSERT_TRUE(file.open(mode));
    file.write(content);
  }
  loupewise::testing::TempDir dir_;
};

TEST_F(ScriptedPicks, TakesAnswersInOrderUntilTheFileRunsDry) {
  write("/photos/day one\r\ncancel\nnone\nrelative/path\n/last");
  const std::pair<Kind, std::string> expected[] = {
      {Kind::Path, "/photos/day one"}, {Kind::Cancelled, ""}, {Kind::NoAnswer, ""},
      {Kind::NoAnswer, ""},  // not an absolute path
      {Kind::Path, "/last"},   {Kind::NoAnswer, ""},  // nothing left
  };
  for (const auto& [kind, path] : expected) {
    FolderPick pick = take_scripted_pick(answers());
    EXPECT_EQ(pick.kind, kind);
    EXPECT_EQ(pick.path, path);
  }
}

TEST_F(ScriptedPicks, SeesAnswersAppendedLaterAndToleratesAMissingFile) {
  EXPECT_EQ(take_scripted_pick(answers()).kind, Kind::NoAnswer);
  write("/first\n");
  EXPECT_EQ(take_scripted_pick(answers()).path, "/first");
  write("/second\n", QIODevice::Append);
  EXPECT_EQ(take_scripted_pick(answers()).path, "/second");
}

TEST_F(ScriptedPicks, AWorkerGetsTheScriptedAnswerThroughTheGuiThread) {
  testing::qt_test_app();
  write("/scripted\n");
  GuiThread gui;
  FolderPicker picker(gui, answers());
  auto pick = std::async(std::launch::async, [&] { return picker.pick("Select Folder"); });
  ASSERT_TRUE(testing::spin_until([&] { return pick.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  EXPECT_EQ(pick.get().path, "/scripted");
}

// The real dialog, answered by a timer on the GUI thread while a worker waits.
class PickerDialog : public ::testing::Test {
 protected:
  void SetUp() override { testing::qt_test_app(); }

  // Calls `answer` with the open dialog as soon as it is up.
  void when_dialog_opens(std::function<void(QFileDialog&)> answer) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
      if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        poll->stop();
        poll->deleteLater();
        answer(*dialog);
      }
    });
    poll->start(20);
  }

  FolderPick pick_on_worker(FolderPicker& picker, const std::string& title) {
    auto pick = std::async(std::launch::async, [&] { return picker.pick(title); });
    EXPECT_TRUE(
        testing::spin_until([&] { return pick.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return pick.get();
  }

  loupewise::testing::TempDir dir_;
  GuiThread gui_;
};

TEST_F(PickerDialog, ChoosingADirectoryAnswersItsPath) {
  FolderPicker picker(gui_, {});
  const QString chosen = QString::fromStdString(dir_.path().string());
  QString title;
  QFileDialog::FileMode mode{};
  when_dialog_opens([&](QFileDialog& dialog) {
    title = dialog.windowTitle();
    mode = dialog.fileMode();
    dialog.setDirectory(chosen);
    static_cast<QDialog&>(dialog).accept();  // QFileDialog::accept, through the public slot
  });
  FolderPick pick = pick_on_worker(picker, "Select Library Folder");
  EXPECT_EQ(title, "Select Library Folder");
  EXPECT_EQ(mode, QFileDialog::Directory);
  EXPECT_EQ(pick.kind, Kind::Path);
  EXPECT_EQ(pick.path, dir_.path().string());
}

TEST_F(PickerDialog, ClosingTheDialogIsACancel) {
  FolderPicker picker(gui_, {});
  when_dialog_opens([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(pick_on_worker(picker, "Select Folder").kind, Kind::Cancelled);
}

TEST_F(PickerDialog, ShuttingDownWhileTheDialogIsOpenIsNoAnswer) {
  FolderPicker picker(gui_, {});
  when_dialog_opens([this](QFileDialog& dialog) {
    gui_.stop();
    dialog.reject();
  });
  EXPECT_EQ(pick_on_worker(picker, "Select Folder").kind, Kind::NoAnswer);
  // Once stopped, no dialog is shown at all.
  EXPECT_EQ(pick_on_worker(picker, "Select Folder").kind, Kind::NoAnswer);
}

TEST_F(PickerDialog, AWorkerWaitingForTheGuiThreadIsReleasedAtShutdown) {
  std::atomic<bool> ran = false;
  auto call = std::async(std::launch::async, [&] { return gui_.run([&] { ran = true; }); });
  // The GUI thread never gets to the work: the shell stops first.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  gui_.stop();
  ASSERT_EQ(call.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_FALSE(call.get());
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace loupewise::shell
