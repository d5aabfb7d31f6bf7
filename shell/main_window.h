#pragma once
// The one window, "main": the web view showing the front end, with the
// bridge published to the page.
#include <QMainWindow>
#include <QString>

#include <functional>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace loupewise::shell {

class Bridge;
class PageClosing;
class ShellServices;

// Publishes `bridge` to the scripts of `page` as "bridge" (and `services`,
// when given, as "services"), with the web channel's client script in the
// page before any of its own scripts run.
void publish_bridge(QWebEnginePage& page, Bridge& bridge, ShellServices* services = nullptr);

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Loads the front end from `start_url` in `profile`, with `bridge` and
  // `services` published. `window_state_file` is where the window state is
  // kept; `on_close` runs once when the window closes for good.
  //
  // A request to close first lets the page write what it still holds (see
  // PageClosing; at most kPageClosingTimeout) and closes the window
  // afterwards; requests that come meanwhile are ignored.
  MainWindow(QWebEngineProfile& profile, Bridge& bridge, ShellServices& services, QString window_state_file,
             std::function<void()> on_close, const QUrl& start_url);

  // Sizes and shows the window as it was left last time; maximised the
  // first time (see first_window_state).
  void show_as_remembered();

  // A later launch asked for the window: focus it, then restore it if it is
  // minimised.
  void bring_to_front();

  QWebEngineView& view() { return *view_; }

  // Lets the page write what it still holds (as before closing) and then
  // calls `done`, e.g. before the page is loaded again.
  void let_page_write(std::function<void()> done);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  enum class Closing { No, WaitingForPage, PageDone };

  QWebEngineView* view_;
  PageClosing* page_closing_;
  Closing closing_ = Closing::No;
  QString window_state_file_;
  std::function<void()> on_close_;
};

}  // namespace loupewise::shell
