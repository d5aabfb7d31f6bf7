#pragma once
// The desktop services the page calls directly (dialogs, clipboard, window,
// menu, files, updater…), published to the page as a second web-channel
// object, "services", beside the command bridge. A call carries a request
// id, a service name ("clipboard.writeText") and its arguments as JSON text;
// the answer comes back through answered() with the same id. Notifications
// the page did not ask for (drag and drop, menu activations, update
// progress) come through notified().
#include <QObject>
#include <QString>

#include <atomic>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/json.h"

class QThreadPool;

namespace loupewise::shell {

class ShellServices;

// The one answer to one call. Copies share the answer: the first ok() or
// fail() goes to the page, later ones are dropped. Callable from any thread.
class ServiceReply {
 public:
  ServiceReply(ShellServices* services, int request_id);
  void ok(Json value = nullptr) const;
  void fail(const std::string& message) const;
  // A failure the page reads as an Error with `message` and the fields of
  // the object `details` (e.g. {"status": 401}).
  void fail(const std::string& message, Json details) const;

 private:
  void send(bool ok, std::string json) const;

  ShellServices* services_;
  int request_id_;
  std::shared_ptr<std::atomic<bool>> sent_;
};

// A service: reads its arguments (an object holding whatever the page sent)
// and answers through the reply, now or later.
using ServiceHandler = std::function<void(const Json& args, ServiceReply reply)>;

class ShellServices : public QObject {
  Q_OBJECT

 public:
  // Create on the GUI thread; it must outlive every reply.
  explicit ShellServices(QObject* parent = nullptr);

  // Adds the service `name`; its handler runs on the GUI thread. A later add
  // of the same name replaces the earlier one.
  void add(std::string name, ServiceHandler handler);

  // Sends a notification to the page. Any thread; notifications and answers
  // reach the page in the order they were sent.
  void notify(std::string_view name, const Json& payload);

  // Stops delivering anything to the page. Used at shutdown.
  void close();

 public Q_SLOTS:
  // Runs the service `service` with the JSON object in `argsJson`; unknown
  // services and unreadable arguments are answered with an error.
  void call(int requestId, const QString& service, const QString& argsJson);

 Q_SIGNALS:
  // ok: `value` is the service's JSON answer; otherwise a JSON text with the
  // error message.
  void answered(int requestId, bool ok, const QString& value);
  void notified(const QString& name, const QString& payload);

 private:
  friend class ServiceReply;
  void deliver(std::function<void()> emit_on_gui_thread);

  std::map<std::string, ServiceHandler, std::less<>> handlers_;
  std::atomic<bool> closed_{false};
};

// Wraps `handler` so that it runs on `pool` instead of the GUI thread (for
// services that touch the disk).
ServiceHandler on_worker(QThreadPool& pool, ServiceHandler handler);

// The text argument `key`; an error naming it when absent or not a text.
std::expected<std::string, std::string> text_arg(const Json& args, std::string_view key);

// The optional text argument `key`: empty when absent or null, an error when
// of another type.
std::expected<std::string, std::string> optional_text_arg(const Json& args, std::string_view key);

// Serialises `value` the way the page reads it (invalid UTF-8 replaced).
std::string json_text(const Json& value);

}  // namespace loupewise::shell
