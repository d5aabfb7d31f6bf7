#pragma once
// Before the window closes, the page gets to write what it still holds (the
// ratings waiting in its queue). The shell tells it with the notification
// "window.closing"; the page writes through the command bridge as always and
// then calls the service "window.readyToClose". The shell waits for that
// call for a limited time only, so a page that hangs never keeps the window
// open.
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace loupewise::shell {

class ShellServices;

// How long a closing window waits for the page.
inline constexpr std::chrono::milliseconds kPageClosingTimeout{2000};

class PageClosing : public QObject {
 public:
  // Offers "window.readyToClose" on `services`; a call that comes while
  // nothing waits is answered and changes nothing. GUI thread.
  explicit PageClosing(ShellServices& services, QObject* parent = nullptr);

  // Sends "window.closing" and calls `done` once the page has called
  // "window.readyToClose" or once `timeout` has passed, whichever comes
  // first. `done` runs once, on the GUI thread, after the call that ended
  // the wait has returned, and never after this object is gone. Asking
  // again while a wait is on replaces its `done`. GUI thread.
  void ask(std::chrono::milliseconds timeout, std::function<void()> done);

 private:
  void finish();

  ShellServices& services_;
  QTimer timeout_;
  std::function<void()> done_;
};

}  // namespace loupewise::shell
