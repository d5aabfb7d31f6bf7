#pragma once
// Turns SIGTERM, SIGINT and SIGHUP into an orderly close on the GUI thread,
// so that a terminated app still saves its window state, flushes the web
// view's storage and writes its exit lines.
#include <functional>

class QObject;

namespace loupewise::shell {

// Runs `handler` on the GUI thread when one of the signals arrives. Call once,
// on the GUI thread; `context` owns the watcher.
void on_termination_signal(QObject* context, std::function<void()> handler);

}  // namespace loupewise::shell
