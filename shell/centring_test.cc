/*
 * Tests the arithmetic on its own with a table of monitors, then the move on real widgets. The
 * widget tests need the Qt application, which their fixture asks for before each one. The last
 * test also redirects the log to read the warning, and sets it back before checking anything.
 */
#include "centring.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <limits>
#include <string>
#include <vector>

#include "app/logging.h"

#include "qt_test_support.h"

namespace loupewise::shell {
namespace {

struct CentringCase {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  PhysicalRect monitor;
  std::int32_t width, height;
  PhysicalPoint expected;
};

class CentredPosition : public ::testing::TestWithParam<CentringCase> {};

TEST_P(CentredPosition, FollowsTheFormula) {
  const auto& c = GetParam();
  EXPECT_EQ(centred_position(c.monitor, c.width, c.height), c.expected);
}

constexpr auto kMax = std::numeric_limits<std::int32_t>::max();

// In second_monitor_offset, (2560 - 1180) / 2 is 690, and 1920 + 690 gives 2610; (1440 - 750) / 2
// is 345, and -200 + 345 gives 145. In huge_origin_wraps, the first of the 25 steps past the
// maximum lands on the minimum, which leaves 24 more.
INSTANTIATE_TEST_SUITE_P(
    Cases, CentredPosition,
    ::testing::Values(
        CentringCase{"even_fit", {0, 0, 1920, 1080}, 1180, 750, {370, 165}},
        CentringCase{"odd_difference_truncates", {0, 0, 1921, 1081}, 1180, 750, {370, 165}},
        CentringCase{"second_monitor_offset", {1920, -200, 2560, 1440}, 1180, 750, {2610, 145}},
        // (1000 - 1001) / 2 is 0 toward zero, where flooring would give -1.
        CentringCase{"one_pixel_too_wide_rounds_toward_zero", {0, 0, 1000, 800}, 1001, 803, {0, -1}},
        CentringCase{"wider_than_monitor_goes_left", {100, 0, 1280, 720}, 1500, 750, {-10, -15}},
        CentringCase{"negative_monitor_origin", {-1280, 0, 1280, 1024}, 1180, 750, {-1230, 137}},
        // 32-bit wrap-around instead of undefined overflow.
        CentringCase{"huge_origin_wraps", {kMax, 0, 100, 100}, 50, 50, {std::numeric_limits<std::int32_t>::min() + 24, 25}}),
    [](const auto& info) { return std::string(info.param.name); });

class CentreMainWindow : public ::testing::Test {
 protected:
  void SetUp() override { testing::qt_test_app(); }
};

TEST_F(CentreMainWindow, MovesANormalWindowToTheMiddleOfItsMonitor) {
  QWidget window;
  window.resize(300, 200);
  window.move(5, 7);
  window.show();
  ASSERT_TRUE(testing::spin_until([&] { return window.isVisible(); }));
  const QRect area = window.screen()->geometry();
  // Measured once the window is shown, because the size of the frame is not known before.
  const QSize outer = window.frameGeometry().size();

  centre_main_window(window);

  EXPECT_EQ(window.frameGeometry().topLeft(),
            QPoint(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2));
}

TEST_F(CentreMainWindow, LeavesMaximisedAndFullscreenWindowsWhereTheyAre) {
  for (auto show : {&QWidget::showMaximized, &QWidget::showFullScreen}) {
    // A new window for each state, so that the first state does not carry over into the second.
    QWidget window;
    window.resize(300, 200);
    (window.*show)();
    ASSERT_TRUE(testing::spin_until([&] { return window.isVisible(); }));
    const QRect before = window.geometry();
    centre_main_window(window);
    EXPECT_EQ(window.geometry(), before);
  }
}

TEST_F(CentreMainWindow, WarnsAndFallsBackToTheShellRuleWhenTheWindowCannotBeMeasured) {
  std::vector<std::string> lines;
  log::init(nullptr, [&](std::string_view line) { lines.emplace_back(line); });
  QWidget window;  // never shown: no native window to measure
  window.resize(300, 200);
  centre_main_window(window);
  // Replaces the forwarder, which refers to the local `lines`, before a failed ASSERT can leave
  // the test.
  log::init(stdout);

  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("[loupewise_lib][WARN] Failed to center main window: the window has no native window yet"),
            std::string::npos)
      << lines[0];
  // The shell rule centres in the available area, where centre_on_monitor() would use the whole
  // monitor.
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(window.geometry().center(), available.center());
}

}  // namespace
}  // namespace loupewise::shell
