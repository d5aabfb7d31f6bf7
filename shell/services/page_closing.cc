#include "services/page_closing.h"

#include <QPointer>

#include "services/services.h"

namespace loupewise::shell {

PageClosing::PageClosing(ShellServices& services, QObject* parent) : QObject(parent), services_(services) {
  timeout_.setSingleShot(true);
  connect(&timeout_, &QTimer::timeout, this, &PageClosing::finish);
  services_.add("window.readyToClose", [self = QPointer(this)](const Json&, ServiceReply reply) {
    reply.ok();
    if (self) self->finish();
  });
}

void PageClosing::ask(std::chrono::milliseconds timeout, std::function<void()> done) {
  done_ = std::move(done);
  timeout_.start(timeout);
  services_.notify("window.closing", Json::object());
}

void PageClosing::finish() {
  if (!done_) return;
  timeout_.stop();
  // Queued, so that the window does not close inside the page's call.
  QTimer::singleShot(0, this, std::exchange(done_, nullptr));
}

}  // namespace loupewise::shell
