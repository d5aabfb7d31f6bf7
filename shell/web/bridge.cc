#include "web/bridge.h"

#include "web/queued_delivery.h"

namespace loupewise::shell {
namespace {

TextOutcome run_request(Dispatcher* dispatcher, const std::string& command, const std::string& args_json) {
  const auto failure = [](const std::string& message) { return TextOutcome{false, json_text(Json(message))}; };
  if (!dispatcher) return failure("The back end is not ready yet: " + command);
  auto args = parse_json_depth_limited(args_json);
  if (!args) return failure("invalid args for command `" + command + "`: " + args.error());
  return dispatcher->invoke_text(command, *args);
}

}  // namespace

Bridge::Bridge(QThreadPool& pool, QObject* parent) : QObject(parent), pool_(pool) {}

void Bridge::serve(Dispatcher& dispatcher) { dispatcher_ = &dispatcher; }

void Bridge::post_event(std::string_view name, std::string payload_json) {
  if (closed_) return;
  bool first = false;
  {
    std::lock_guard lock(events_mutex_);
    first = pending_names_.isEmpty();
    pending_names_.append(QString::fromUtf8(name.data(), qsizetype(name.size())));
    pending_payloads_.append(QString::fromStdString(payload_json));
  }
  // One delivery takes every event posted until it runs.
  if (first) deliver([this] { emit_pending_events(); });
}

void Bridge::emit_pending_events() {
  QStringList names, payloads;
  {
    std::lock_guard lock(events_mutex_);
    names.swap(pending_names_);
    payloads.swap(pending_payloads_);
  }
  if (!names.isEmpty()) Q_EMIT eventsRaised(names, payloads);
}

void Bridge::close() { closed_ = true; }

bool Bridge::developmentBuild() const { return LOUPEWISE_TEST_HOOKS; }

void Bridge::invoke(int requestId, const QString& command, const QString& argsJson) {
  pool_.start([this, requestId, dispatcher = dispatcher_.load(), command = command.toStdString(),
               args = argsJson.toStdString()] {
    TextOutcome outcome = run_request(dispatcher, command, args);
    const std::string& json = outcome.text;
    if (json.size() <= inline_answer_limit_) {
      // Events the command posted reach the page before its answer.
      deliver([this, requestId, ok = outcome.ok, value = QString::fromStdString(json)] {
        emit_pending_events();
        Q_EMIT answered(requestId, ok, value);
      });
    } else {
      deliver([this, requestId, ok = outcome.ok, url = answers_.put(QByteArray::fromStdString(json))] {
        emit_pending_events();
        Q_EMIT answerStored(requestId, ok, url);
      });
    }
  });
}

void Bridge::deliver(std::function<void()> emit_on_gui_thread) {
  deliver_queued(*this, closed_, std::move(emit_on_gui_thread));
}

}  // namespace loupewise::shell
