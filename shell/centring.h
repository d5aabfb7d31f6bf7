#pragma once
// Centres the main window on its monitor when the app is ready.
#include <cstdint>
#include <expected>
#include <string>

class QWidget;

namespace loupewise::shell {

struct PhysicalRect {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
};

struct PhysicalPoint {
  std::int32_t x = 0, y = 0;
  bool operator==(const PhysicalPoint&) const = default;
};

// The position that centres a window of `width` × `height` on `monitor`:
// monitor x + (monitor width − window width) / 2, and the same for y, in
// signed 32-bit integers with division toward zero. A window larger than the
// monitor lands left of (or above) its edge.
PhysicalPoint centred_position(const PhysicalRect& monitor, std::int32_t width, std::int32_t height);

// Moves `window` to the centre of the monitor it is on (the primary monitor
// when it is on none). A maximised or fullscreen window is left alone. When
// there is no monitor at all, or centring fails, the window is centred by the
// shell's own rule instead; a failure is logged as
// "Failed to center main window: <error>" at warning level.
void centre_main_window(QWidget& window);

// The centring step alone: fails with a reason when the window or its
// monitor cannot be measured.
std::expected<void, std::string> centre_on_monitor(QWidget& window);

}  // namespace loupewise::shell
