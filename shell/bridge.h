#pragma once
// The object the page reaches over the web channel: commands go in through
// invoke(), outcomes and events come back as signals carrying JSON text.
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <string>

#include "bridge/dispatcher.h"

namespace loupewise::shell {

class Bridge : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool developmentBuild READ developmentBuild CONSTANT)

 public:
  // Commands run on `pool`. Create on the GUI thread.
  explicit Bridge(QThreadPool& pool, QObject* parent = nullptr);

  // Starts serving commands with `dispatcher`; before this every request is
  // refused. GUI thread.
  void serve(Dispatcher& dispatcher);

  // Queues an event for the page. Callable from any thread; events reach the
  // page in the order they were posted.
  void post_event(std::string_view name, std::string payload_json);

  // Stops delivering anything to the page; later events and answers are
  // dropped. Used at shutdown.
  void close();

  // True in debug builds: the page then prints log lines to its console.
  bool developmentBuild() const;

 public Q_SLOTS:
  // Runs `command` with the JSON object in `argsJson` on the worker pool and
  // answers through answered() with the same request id.
  void invoke(int requestId, const QString& command, const QString& argsJson);

 Q_SIGNALS:
  // ok: `value` is the command's success value; otherwise its error value.
  void answered(int requestId, bool ok, const QString& value);
  void eventRaised(const QString& name, const QString& payload);

 private:
  void deliver(std::function<void()> emit_on_gui_thread);

  QThreadPool& pool_;
  std::atomic<Dispatcher*> dispatcher_{nullptr};
  std::atomic<bool> closed_{false};
};

}  // namespace loupewise::shell
