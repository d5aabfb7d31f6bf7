#include "window_state.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QWidget>

#include "qt_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise::shell {
namespace {

class WindowStateFile : public ::testing::Test {
 protected:
  void SetUp() override { testing::qt_test_app(); }
  QString path(const char* name = "state/.window-state.json") {
    return QString::fromStdString((dir_.path() / name).string());
  }
  void write(const QString& file, const QByteArray& content) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(content);
  }
  loupewise::testing::TempDir dir_;
};

TEST_F(WindowStateFile, RoundTripsEachWindowAndKeepsTheOthers) {
  const WindowState main{QSize(1300, 800), true, true, false};
  const WindowState other{QSize(400, 300), false, false, true};
  ASSERT_TRUE(save_window_state(path(), "other", other));  // creates the folder
  ASSERT_TRUE(save_window_state(path(), "main", main));
  EXPECT_EQ(load_window_state(path(), "main"), main);
  EXPECT_EQ(load_window_state(path(), "other"), other);
  EXPECT_EQ(load_window_state(path(), "absent"), std::nullopt);
}

TEST_F(WindowStateFile, UnusableFilesGiveNoState) {
  EXPECT_EQ(load_window_state(path("missing.json"), "main"), std::nullopt);
  const std::pair<const char*, QByteArray> cases[] = {
      {"garbage", "not json at all"},
      {"array", "[1,2,3]"},
      {"zero_size", R"({"main":{"width":0,"height":750}})"},
      {"negative_size", R"({"main":{"width":-5,"height":750}})"},
      {"text_size", R"({"main":{"width":"1180","height":"750"}})"},
  };
  for (const auto& [name, content] : cases) {
    const QString file = path(name);
    write(file, content);
    EXPECT_EQ(load_window_state(file, "main"), std::nullopt) << name;
  }
}

TEST_F(WindowStateFile, SavingOverACorruptFileStartsAfresh) {
  write(path("corrupt.json"), "{{{");
  ASSERT_TRUE(save_window_state(path("corrupt.json"), "main", WindowState{QSize(1200, 760)}));
  EXPECT_EQ(load_window_state(path("corrupt.json"), "main"), (WindowState{QSize(1200, 760)}));
}

TEST_F(WindowStateFile, RestoreKeepsTheMinimumAndShowsTheWindow) {
  QWidget window;
  window.setMinimumSize(1080, 720);
  restore_window_state(window, WindowState{QSize(640, 900), false, false, false});
  EXPECT_EQ(window.size(), QSize(1080, 900));
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isMaximized());
}

TEST_F(WindowStateFile, AMaximisedWindowIsRememberedWithTheSizeItReturnsTo) {
  QWidget window;
  restore_window_state(window, WindowState{QSize(500, 400), true, true, false});
  ASSERT_TRUE(testing::spin_until([&] { return window.isMaximized(); }));
  const WindowState captured = capture_window_state(window);
  EXPECT_TRUE(captured.maximized);
  EXPECT_FALSE(captured.fullscreen);
  EXPECT_EQ(captured.size, QSize(500, 400));
}

}  // namespace
}  // namespace loupewise::shell
