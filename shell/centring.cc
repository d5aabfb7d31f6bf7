/*
 * Centres a window in physical pixels: Qt's logical sizes are scaled by the monitor's pixel ratio,
 * centred as integers, then divided back for the move. centre_main_window() tries
 * centre_on_monitor() first, and an error from it is logged before the shell rule takes over. The
 * two can give different places: the first measures the whole monitor and the window with its
 * frame, the second the available area and the window without its frame.
 */
#include "centring.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <cmath>

#include "app/logging.h"
#include "app_config.h"

namespace loupewise::shell {
namespace {

std::int32_t to_physical(int logical, qreal ratio) { return std::int32_t(std::lround(logical * ratio)); }

QScreen* monitor_of(const QWidget& window) {
  if (QScreen* screen = window.screen()) return screen;
  return QGuiApplication::primaryScreen();
}

// The shell's own rule: the middle of the available area of the window's
// monitor, or nothing when there is no monitor.
void centre_by_shell_rule(QWidget& window) {
  QScreen* screen = monitor_of(window);
  if (!screen) return;
  window.setGeometry(
      QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), screen->availableGeometry()));
}

}  // namespace

PhysicalPoint centred_position(const PhysicalRect& monitor, std::int32_t width, std::int32_t height) {
  // int32 arithmetic that wraps instead of overflowing; division truncates.
  auto wrap = [](std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); };
  // Each difference is taken in 64 bits and then cut to the low 32. A width of 1921 less 1180 is
  // 741, halved to 370; 1280 less 1500 is -220, halved to -110.
  const std::int32_t dx = wrap(std::int64_t(monitor.width) - width) / 2;
  const std::int32_t dy = wrap(std::int64_t(monitor.height) - height) / 2;
  return {wrap(std::int64_t(monitor.x) + dx), wrap(std::int64_t(monitor.y) + dy)};
}

std::expected<void, std::string> centre_on_monitor(QWidget& window) {
  QScreen* screen = monitor_of(window);
  if (!screen) return std::unexpected("no monitor");
  // A widget gets its window handle with its native window, so one that was never shown stops
  // here.
  if (!window.windowHandle()) return std::unexpected("the window has no native window yet");
  const qreal ratio = screen->devicePixelRatio();
  const QRect area = screen->geometry();
  const QSize outer = window.frameGeometry().size();
  if (area.isEmpty()) return std::unexpected("the monitor reports an empty area");
  if (outer.isEmpty()) return std::unexpected("the window reports an empty size");

  const PhysicalRect monitor{to_physical(area.x(), ratio), to_physical(area.y(), ratio),
                             to_physical(area.width(), ratio), to_physical(area.height(), ratio)};
  const PhysicalPoint target =
      centred_position(monitor, to_physical(outer.width(), ratio), to_physical(outer.height(), ratio));
  // move() places the corner of the frame, which is why the outer size was centred.
  window.move(int(std::lround(target.x / ratio)), int(std::lround(target.y / ratio)));
  return {};
}

void centre_main_window(QWidget& window) {
  if (window.isMaximized() || window.isFullScreen()) return;
  if (!monitor_of(window)) {
    centre_by_shell_rule(window);
    return;
  }
  if (auto centred = centre_on_monitor(window); !centred) {
    log::warn(kLogTarget, "Failed to center main window: " + centred.error());
    centre_by_shell_rule(window);
  }
}

}  // namespace loupewise::shell
