#pragma once
// Drags of local files over the window are reported to the page as
// notifications (enter, over, drop with the dropped paths, leave) and kept
// from the web view itself, which would otherwise hand the files to the page
// as HTML drag events and try to open a dropped file. Positions are in
// physical pixels from the top-left corner of the web view (negative above
// it, over the menu bar); the page divides them by its device-pixel ratio.
// Drags that carry no local file (text, links, the page's own drags) reach
// the web view as before.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "app/json.h"

class QMimeData;

namespace loupewise::shell {

// The local paths among the URLs `data` carries, in their order.
std::vector<std::string> dropped_paths(const QMimeData& data);

class DragDropRelay : public QObject {
 public:
  // Reports drags over the window that holds `view` to `notify`, which
  // gets {"type": "enter"|"over"|"drop"|"leave", "paths": [...],
  // "position": {"x", "y"}} ("paths" on enter and drop, no position on
  // leave). Installs itself as an application event filter. GUI thread.
  DragDropRelay(QWidget& view, std::function<void(const Json&)> notify);
  ~DragDropRelay() override;

  bool eventFilter(QObject* receiver, QEvent* event) override;

 private:
  QPointer<QWidget> view_;
  std::function<void(const Json&)> notify_;
  bool dragging_ = false;  // a drag of local files is over the window
};

// Test entry point: plays one step of a drag of `paths` at `position`
// (logical pixels from the web view's top-left corner) into the window that
// holds `view`, the way the windowing system delivers a drag. `type` is
// "enter", "over", "drop" or "leave"; false for another type. GUI thread.
bool simulate_drag_step(QWidget& view, const std::string& type, QPoint position,
                        const std::vector<std::string>& paths);

}  // namespace loupewise::shell
