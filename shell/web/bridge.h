#pragma once
// The object the page reaches over the web channel: commands go in through
// invoke(), outcomes and events come back as signals carrying JSON text. A
// large outcome does not travel through the channel, whose double encoding
// is slow for megabytes: the page reads it from the URL answerStored() names.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "web/answer_store.h"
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

  // True in builds with the test hooks (debug builds): the page then prints
  // log lines to its console and offers the bridge to end-to-end tests.
  bool developmentBuild() const;

  // Where large answers wait for the page; serve it as the ipc scheme.
  AnswerStore& answers() { return answers_; }

  // Outcomes up to this many bytes of JSON go through answered(), larger
  // ones through answerStored().
  static constexpr std::size_t kInlineAnswerLimit = 64 * 1024;
  void set_inline_answer_limit(std::size_t bytes) { inline_answer_limit_ = bytes; }

 public Q_SLOTS:
  // Runs `command` with the JSON object in `argsJson` on the worker pool and
  // answers through answered() with the same request id.
  void invoke(int requestId, const QString& command, const QString& argsJson);

 Q_SIGNALS:
  // ok: `value` is the command's success value; otherwise its error value.
  void answered(int requestId, bool ok, const QString& value);
  // The same for a large outcome: `url` yields its JSON once.
  void answerStored(int requestId, bool ok, const QString& url);
  // The events posted since the last delivery, in order: names[i] with the
  // JSON text payloads[i]. A burst (thousands of preview results) reaches
  // the page as a few messages instead of one each.
  void eventsRaised(const QStringList& names, const QStringList& payloads);

 private:
  void deliver(std::function<void()> emit_on_gui_thread);
  // Emits the events waiting for delivery, if any. GUI thread.
  void emit_pending_events();

  QThreadPool& pool_;
  AnswerStore answers_;
  std::atomic<Dispatcher*> dispatcher_{nullptr};
  std::atomic<bool> closed_{false};
  std::atomic<std::size_t> inline_answer_limit_{kInlineAnswerLimit};
  std::mutex events_mutex_;
  QStringList pending_names_;     // guarded by events_mutex_
  QStringList pending_payloads_;  // guarded by events_mutex_
};

}  // namespace loupewise::shell
