#pragma once
// Remembers the main window between runs: its size, whether it was
// maximised, visible or fullscreen. The position is not remembered; the
// window is centred when the app is ready instead.
#include <QSize>
#include <QString>

#include <optional>

class QWidget;

namespace loupewise::shell {

struct WindowState {
  QSize size;  // the normal (not maximised) size, in logical pixels
  bool maximized = false;
  bool visible = true;
  bool fullscreen = false;

  bool operator==(const WindowState&) const = default;
};

// The state of a window never shown before: maximised, returning to the
// configured window size when restored. Photos want the whole screen.
WindowState first_window_state();

// The state stored for `label` in the file at `path`; none when the file is
// missing, unreadable or holds no usable entry for the window.
std::optional<WindowState> load_window_state(const QString& path, const QString& label);

// Stores `state` for `label`, keeping the entries of other windows. The file
// is replaced whole; its folder is created when missing. Returns false on
// failure.
bool save_window_state(const QString& path, const QString& label, const WindowState& state);

// The state of `window` now.
WindowState capture_window_state(const QWidget& window);

// Sizes and shows `window` as `state` says; the size never goes below the
// window's minimum. A window always opens visible: the remembered visibility
// can only show it, not hide it.
void restore_window_state(QWidget& window, const WindowState& state);

}  // namespace loupewise::shell
