#pragma once
// How the bridge and the services hand signals to the page: always through
// the event queue of the receiving object's thread (the GUI thread), so that
// what is sent from any thread arrives in sending order, and nothing once the
// sender is closed.
#include <QObject>

#include <atomic>
#include <functional>

namespace loupewise::shell {

// Queues `emit_signal` to run on `target`'s thread; it is dropped when
// `closed` is set, whether before it is queued or before it runs. Any
// thread.
inline void deliver_queued(QObject& target, const std::atomic<bool>& closed, std::function<void()> emit_signal) {
  if (closed) return;
  QMetaObject::invokeMethod(
      &target,
      [&closed, emit_signal = std::move(emit_signal)] {
        if (!closed) emit_signal();
      },
      Qt::QueuedConnection);
}

}  // namespace loupewise::shell
