/*
 * Filters the application's events for drags that reach the window holding the view, and turns
 * those with local files into JSON notifications. The enter event decides whether a drag is taken;
 * a flag keeps that decision for the moves that follow, and a leave or drop clears it. Events of a
 * taken drag are consumed, and the others pass on untouched. The simulation sends the same kinds
 * of Qt event to the same native window, so they run through this filter too.
 */
#include "services/drag_drop.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include <cmath>

namespace loupewise::shell {
namespace {

bool is_drag_event(QEvent::Type type) {
  return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::DragLeave || type == QEvent::Drop;
}

// `position` is in the coordinates of the window that holds `view`.
Json physical_position(const QWidget& view, QPointF position) {
  // Mapped into the view before scaling, so a point above or left of the view comes out negative.
  // At a ratio of 2, a point 20 right and 25 down in the view gives x 40 and y 50.
  const QPointF local = view.mapFrom(view.window(), position);
  const qreal ratio = view.devicePixelRatioF();
  return Json{{"x", std::lround(local.x() * ratio)}, {"y", std::lround(local.y() * ratio)}};
}

}  // namespace

std::vector<std::string> dropped_paths(const QMimeData& data) {
  std::vector<std::string> paths;
  // URLs that are not local are skipped, so an empty result means that there is no file to report;
  // eventFilter decides on that.
  for (const QUrl& url : data.urls())
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  return paths;
}

// The view becomes the QObject parent, so the relay is deleted along with it.
DragDropRelay::DragDropRelay(QWidget& view, std::function<void(const Json&)> notify)
    : QObject(&view), view_(&view), notify_(std::move(notify)) {
  qApp->installEventFilter(this);
}

DragDropRelay::~DragDropRelay() { qApp->removeEventFilter(this); }

bool DragDropRelay::eventFilter(QObject* receiver, QEvent* event) {
  // The type is tested first because the filter sees events of the whole application. The QPointer
  // is null once the view is gone.
  if (!is_drag_event(event->type()) || !view_) return false;
  // Drags arrive at the window first, which hands them on to the widget under
  // the pointer; taken here, they never reach the web view.
  if (receiver != view_->window()->windowHandle()) return false;

  if (event->type() == QEvent::DragLeave) {
    // No file drag was taken, so this leave belongs to a drag the view got itself and must reach
    // it.
    if (!dragging_) return false;
    dragging_ = false;
    notify_(Json{{"type", "leave"}});
    return true;
  }

  auto* drag = static_cast<QDropEvent*>(event);  // DragEnter and DragMove derive from QDropEvent
  const std::vector<std::string> paths =
      drag->mimeData() ? dropped_paths(*drag->mimeData()) : std::vector<std::string>{};
  // Set on enter alone, for better or worse: an enter without local files also clears a flag left
  // from an earlier drag.
  if (event->type() == QEvent::DragEnter) dragging_ = !paths.empty();
  if (!dragging_) return false;

  const Json position = physical_position(*view_, drag->position());
  // Answers copy whatever the source proposes, so a source that offers a move is not told that its
  // files were moved.
  drag->setDropAction(Qt::CopyAction);
  drag->accept();
  switch (event->type()) {
    case QEvent::DragEnter:
      notify_(Json{{"type", "enter"}, {"paths", paths}, {"position", position}});
      break;
    case QEvent::DragMove:
      notify_(Json{{"type", "over"}, {"position", position}});
      break;
    default:  // Drop
      // Cleared before the callback runs, so the drag is already over for anything the callback
      // sets off.
      dragging_ = false;
      notify_(Json{{"type", "drop"}, {"paths", paths}, {"position", position}});
      break;
  }
  return true;
}

bool simulate_drag_step(QWidget& view, const std::string& type, QPoint position,
                        const std::vector<std::string>& paths) {
  QWidget* top = view.window();
  QWindow* window = top->windowHandle();
  if (!window) return false;
  // The window's drag handling finds the widget under the point and
  // translates the event for it, as for a drag from another program.
  const QPoint in_window = view.mapTo(top, position);
  // Lives on the stack, which is enough because sendEvent delivers the event before it returns.
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& path : paths) urls << QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(path)));
  data.setUrls(urls);
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  if (type == "enter") {
    QDragEnterEvent enter(in_window, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &enter);
  } else if (type == "over") {
    QDragMoveEvent over(in_window, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &over);
  } else if (type == "drop") {
    // A drop happens when the button is let go, so none is held here, unlike in the enter and move
    // events.
    QDropEvent drop(in_window, actions, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
  } else if (type == "leave") {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window, &leave);
  } else {
    return false;
  }
  return true;
}

}  // namespace loupewise::shell
