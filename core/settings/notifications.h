#pragma once
// Desktop notifications through the shell's notification service.
#include <expected>
#include <optional>
#include <string>

#include "app/host.h"

namespace loupewise {

// Shows a desktop notification with `title` and, when given, `body`. Nothing
// is checked or retried; a refusal of the service gives
// "Failed to send notification: {service's message}".
std::expected<void, std::string> send_native_notification(Host& host, const std::string& title,
                                                          const std::optional<std::string>& body);

}  // namespace loupewise
