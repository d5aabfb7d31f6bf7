/*
 * Plays drags into a shown window whose view has a second, inner view, and compares what the relay
 * reports with what the views receive. File drags must show up as notifications alone, a text drag
 * at the inner view alone. Events are delivered synchronously, so results are read right after
 * sending.
 */
#include "services/drag_drop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QMimeData>
#include <QWindow>

#include <cmath>

#include "qt_test_support.h"

namespace loupewise::shell {
namespace {

// Stands in for the web view: counts the drag events it gets itself.
class RecordingView : public QWidget {
 public:
  // A widget that does not accept drops gets no drag events, and then an empty list would prove
  // nothing.
  explicit RecordingView(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }
  std::vector<QEvent::Type> seen;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    seen.push_back(event->type());
    // Qt sends the later events of a drag to a widget that accepted its enter; without this the
    // inner view would not see the leave of the text drag.
    event->acceptProposedAction();
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    seen.push_back(event->type());
    event->acceptProposedAction();
  }
  void dragLeaveEvent(QDragLeaveEvent* event) override { seen.push_back(event->type()); }
  void dropEvent(QDropEvent* event) override { seen.push_back(event->type()); }
};

// The test application, scaled when this process makes it here: under a
// scale factor the physical positions differ from the logical ones.
QApplication& scaled_app() {
  // Qt reads the variable when the application is created, so setting it later would have no
  // effect. If another test made the application first, its ratio stays, and physical() follows
  // it.
  if (!QCoreApplication::instance()) qputenv("QT_SCALE_FACTOR", "2");
  return testing::qt_test_app();
}

class DragDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(400, 300);
    view_ = new RecordingView(&window_);
    // Placed away from the window's corner so that a missing coordinate mapping shows: the view's
    // point (20, 25) is (50, 65) in the window.
    view_->setGeometry(30, 40, 300, 200);
    // Like the web view's own surface: a child that takes drops itself.
    auto* inner = new RecordingView(view_);
    // Spans 10 to 209 across and 10 to 159 down, so (20, 25) lies inside it while (5, 5) and (250,
    // 190) hit the outer view.
    inner->setGeometry(10, 10, 200, 150);
    inner_ = inner;
    // Owned by the view, which the window owns, so destroying window_ frees it as well.
    relay_ = new DragDropRelay(*view_, [this](const Json& event) { events_.push_back(event); });
    // Showing creates the native window handle, which the simulated drags are sent to and the
    // relay compares receivers with.
    window_.show();
    ASSERT_TRUE(window_.windowHandle());
  }

  Json physical(int x, int y) {
    const qreal ratio = view_->devicePixelRatioF();
    return Json{{"x", std::lround(x * ratio)}, {"y", std::lround(y * ratio)}};
  }

  // Members are built in the order of declaration and a QWidget needs an existing application, so
  // this must stay above window_.
  QApplication& app_ = scaled_app();  // before the window
  QWidget window_;
  RecordingView* view_ = nullptr;
  RecordingView* inner_ = nullptr;
  DragDropRelay* relay_ = nullptr;
  std::vector<Json> events_;
};

TEST_F(DragDrop, FileDragsReachThePageAsNotificationsAndNotTheWebView) {
  const std::vector<std::string> paths = {"/photos/raw", "/photos/a b.jpg"};
  ASSERT_TRUE(simulate_drag_step(*view_, "enter", {20, 25}, paths));
  ASSERT_TRUE(simulate_drag_step(*view_, "over", {250, 190}, paths));  // outside the inner surface
  ASSERT_TRUE(simulate_drag_step(*view_, "drop", {250, 190}, paths));
  ASSERT_TRUE(simulate_drag_step(*view_, "enter", {5, 5}, paths));
  ASSERT_TRUE(simulate_drag_step(*view_, "leave", {}, {}));

  const Json expected[] = {
      {{"type", "enter"}, {"paths", paths}, {"position", physical(20, 25)}},
      {{"type", "over"}, {"position", physical(250, 190)}},
      {{"type", "drop"}, {"paths", paths}, {"position", physical(250, 190)}},
      {{"type", "enter"}, {"paths", paths}, {"position", physical(5, 5)}},
      {{"type", "leave"}},
  };
  EXPECT_THAT(events_, ::testing::ElementsAreArray(expected));
  EXPECT_TRUE(view_->seen.empty());
  EXPECT_TRUE(inner_->seen.empty());
}

TEST_F(DragDrop, OtherDragsStayWithTheWebView) {
  QMimeData text;
  text.setText("some words");
  // Built by hand because simulate_drag_step puts only file URLs into its data. The point lies
  // over the inner view, which is where the events must arrive.
  QDragEnterEvent enter(view_->mapTo(&window_, QPoint(20, 25)), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window_.windowHandle(), &enter);
  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(window_.windowHandle(), &leave);
  EXPECT_TRUE(events_.empty());
  EXPECT_THAT(inner_->seen, ::testing::ElementsAre(QEvent::DragEnter, QEvent::DragLeave));
}

TEST(DroppedPaths, KeepsLocalFilesOnly) {
  QMimeData data;
  // The web address sits between two files to show that it is dropped without disturbing their
  // order.
  data.setUrls({QUrl::fromLocalFile("/photos/día 1"), QUrl("https://example.com/a.jpg"), QUrl::fromLocalFile("/x.CR3")});
  EXPECT_THAT(dropped_paths(data), ::testing::ElementsAre("/photos/día 1", "/x.CR3"));
}

}  // namespace
}  // namespace loupewise::shell
