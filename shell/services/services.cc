#include "services/services.h"

#include <QThreadPool>

#include "web/queued_delivery.h"

namespace loupewise::shell {

std::string json_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

ServiceReply::ServiceReply(ShellServices* services, int request_id)
    : services_(services), request_id_(request_id), sent_(std::make_shared<std::atomic<bool>>(false)) {}

void ServiceReply::ok(Json value) const { send(true, json_text(value)); }

void ServiceReply::fail(const std::string& message) const { send(false, json_text(Json(message))); }

void ServiceReply::fail(const std::string& message, Json details) const {
  details["message"] = message;
  send(false, json_text(details));
}

void ServiceReply::send(bool ok, std::string json) const {
  if (sent_->exchange(true)) return;
  services_->deliver([services = services_, id = request_id_, ok, value = QString::fromStdString(json)] {
    Q_EMIT services->answered(id, ok, value);
  });
}

ShellServices::ShellServices(QObject* parent) : QObject(parent) {}

void ShellServices::add(std::string name, ServiceHandler handler) { handlers_[std::move(name)] = std::move(handler); }

void ShellServices::notify(std::string_view name, const Json& payload) {
  deliver([this, name = QString::fromUtf8(name.data(), qsizetype(name.size())),
           payload = QString::fromStdString(json_text(payload))] { Q_EMIT notified(name, payload); });
}

void ShellServices::close() { closed_ = true; }

void ShellServices::call(int requestId, const QString& service, const QString& argsJson) {
  ServiceReply reply(this, requestId);
  const std::string name = service.toStdString();
  const auto found = handlers_.find(name);
  if (found == handlers_.end()) {
    reply.fail("Unknown desktop service: " + name);
    return;
  }
  auto args = parse_json_depth_limited(argsJson.toStdString());
  if (!args) {
    reply.fail("The arguments of " + name + " are not a JSON object: " + args.error());
    return;
  }
  if (!args->is_object()) {
    reply.fail("The arguments of " + name + " are not a JSON object");
    return;
  }
  found->second(*args, reply);
}

void ShellServices::deliver(std::function<void()> emit_on_gui_thread) {
  // Queued also from the GUI thread, so an answer given during the call
  // still reaches the page after the call has returned.
  deliver_queued(*this, closed_, std::move(emit_on_gui_thread));
}

ServiceHandler on_worker(QThreadPool& pool, ServiceHandler handler) {
  return [&pool, handler = std::move(handler)](const Json& args, ServiceReply reply) {
    pool.start([handler, args, reply] { handler(args, reply); });
  };
}

std::expected<std::string, std::string> text_arg(const Json& args, std::string_view key) {
  const auto found = args.find(key);
  if (found == args.end() || !found->is_string())
    return std::unexpected("The argument `" + std::string(key) + "` must be a text");
  return found->get<std::string>();
}

std::expected<std::string, std::string> optional_text_arg(const Json& args, std::string_view key) {
  const auto found = args.find(key);
  if (found == args.end() || found->is_null()) return std::string();
  if (!found->is_string()) return std::unexpected("The argument `" + std::string(key) + "` must be a text");
  return found->get<std::string>();
}

}  // namespace loupewise::shell
