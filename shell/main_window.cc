#include "main_window.h"

#include <QCloseEvent>
#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include "app_config.h"
#include "web/bridge.h"
#include "services/page_closing.h"
#include "services/services.h"
#include "window_state.h"

namespace loupewise::shell {
namespace {

// The page of the main window. The bridge is published to whatever the page
// shows, so the page never leaves the front end.
class FrontEndPage : public QWebEnginePage {
 public:
  using QWebEnginePage::QWebEnginePage;

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool is_main_frame) override {
    return !is_main_frame || url.scheme() == "app";
  }
};

QWebEngineScript web_channel_script() {
  QFile source(":/qtwebchannel/qwebchannel.js");
  source.open(QIODevice::ReadOnly);
  QWebEngineScript script;
  script.setName("qwebchannel");
  script.setSourceCode(QString::fromUtf8(source.readAll()));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  return script;
}

}  // namespace

void publish_bridge(QWebEnginePage& page, Bridge& bridge, ShellServices* services) {
  auto* channel = new QWebChannel(&page);
  channel->registerObject("bridge", &bridge);
  if (services) channel->registerObject("services", services);
  page.setWebChannel(channel);
  page.scripts().insert(web_channel_script());
}

MainWindow::MainWindow(QWebEngineProfile& profile, Bridge& bridge, ShellServices& services, QString window_state_file,
                       std::function<void()> on_close, const QUrl& start_url)
    : view_(new QWebEngineView(this)),
      page_closing_(new PageClosing(services, this)),
      window_state_file_(std::move(window_state_file)),
      on_close_(std::move(on_close)) {
  setObjectName(kMainWindowLabel);
  setWindowTitle(kMainWindowTitle);
  setMinimumSize(kMainWindowMinimumSize);
  resize(kMainWindowSize);

  auto* page = new FrontEndPage(&profile, view_);
  publish_bridge(*page, bridge, &services);
  connect(page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
  view_->setPage(page);
  setCentralWidget(view_);
  view_->setUrl(start_url);
}

void MainWindow::show_as_remembered() {
  auto state = load_window_state(window_state_file_, kMainWindowLabel);
  restore_window_state(*this, state.value_or(first_window_state()));
}

void MainWindow::bring_to_front() {
  activateWindow();
  raise();
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
}

void MainWindow::let_page_write(std::function<void()> done) {
  page_closing_->ask(kPageClosingTimeout, std::move(done));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closing_ != Closing::PageDone) {
    event->ignore();
    if (closing_ == Closing::WaitingForPage) return;
    closing_ = Closing::WaitingForPage;
    page_closing_->ask(kPageClosingTimeout, [this] {
      closing_ = Closing::PageDone;
      close();
    });
    return;
  }
  save_window_state(window_state_file_, kMainWindowLabel, capture_window_state(*this));
  event->accept();
  if (on_close_) std::exchange(on_close_, nullptr)();
}

}  // namespace loupewise::shell
