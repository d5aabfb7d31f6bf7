#include "settings/notifications.h"

#include "app/logging.h"

namespace loupewise {
namespace {
constexpr std::string_view kTarget = "loupewise_lib::commands::notifications";
}  // namespace

std::expected<void, std::string> send_native_notification(Host& host, const std::string& title,
                                                          const std::optional<std::string>& body) {
  log::info(kTarget, "Sending native notification: " + title);
  if (auto shown = host.notify(title, body); !shown) {
    log::error(kTarget, "Failed to send native notification: " + shown.error());
    return std::unexpected("Failed to send notification: " + shown.error());
  }
  log::info(kTarget, "Native notification sent successfully");
  return {};
}

}  // namespace loupewise
