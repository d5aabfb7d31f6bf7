#pragma once
// Before the window closes, the page writes what it still holds (ratings
// waiting in its queue): the shell runs the page's
// `window.loupewiseFlushRatings()` and waits for its promise, for a while.
#include <chrono>
#include <functional>

class QWebEnginePage;

namespace loupewise::shell {

// How long a closing window waits for the page's flush.
inline constexpr std::chrono::milliseconds kCloseFlushTimeout{2000};

// Runs `window.loupewiseFlushRatings()` in `page` and calls `done` once its
// promise has settled (fulfilled or rejected), once `timeout` has passed, or
// as soon as the page answers that it has no such function, whichever comes
// first. `done` runs once, on the GUI thread, and never after `page` is gone.
// GUI thread.
void flush_page_before_close(QWebEnginePage& page, std::chrono::milliseconds timeout, std::function<void()> done);

}  // namespace loupewise::shell
