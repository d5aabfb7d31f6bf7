/*
 * Posts the work to context_, which lives on the GUI thread, and lets the worker sleep until the
 * state is Done, or still Queued when stop() comes. mutex_ guards the state and stopped_; the work
 * itself runs without it, so it may call stopped().
 */
#include "gui_thread.h"

#include <QThread>

#include <memory>

namespace loupewise::shell {
namespace {
enum class CallState { Queued, Running, Done, Dropped };
}

GuiThread::GuiThread() = default;

bool GuiThread::run(std::function<void()> work) {
  // Waiting here for a queued call would block the very thread that has to run it.
  if (QThread::currentThread() == context_.thread()) {
    if (stopped()) return false;
    work();
    return true;
  }

  // Shared, because the queued call may still look at it after run() has returned.
  auto state = std::make_shared<CallState>(CallState::Queued);
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return false;
  }
  const bool posted = QMetaObject::invokeMethod(
      &context_,
      [this, state, work = std::move(work)] {
        {
          std::lock_guard lock(mutex_);
          if (stopped_ || *state == CallState::Dropped) {
            *state = CallState::Dropped;
            return;
          }
          *state = CallState::Running;
        }
        work();
        {
          std::lock_guard lock(mutex_);
          *state = CallState::Done;
        }
        changed_.notify_all();
      },
      Qt::QueuedConnection);
  if (!posted) return false;

  std::unique_lock lock(mutex_);
  // stop() does not release a worker whose work is Running, as that work may use the worker's
  // local variables.
  changed_.wait(lock, [&] { return *state == CallState::Done || (*state == CallState::Queued && stopped_); });
  if (*state == CallState::Done) return true;
  *state = CallState::Dropped;
  return false;
}

void GuiThread::stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
}

bool GuiThread::stopped() const {
  std::lock_guard lock(mutex_);
  return stopped_;
}

}  // namespace loupewise::shell
