#pragma once
// Desktop services behind the Host: notifications and the file manager,
// reached over the session D-Bus, and the desktop's default directory
// handler. Paths travel as data; nothing goes through a shell.
#include <QDBusConnection>

#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace loupewise::shell {

using DesktopResult = std::expected<void, std::string>;

// Shows a notification through org.freedesktop.Notifications on `bus`, with
// an empty body when `body` is absent. The error is the D-Bus error message
// (no service, no bus). Any thread.
DesktopResult send_notification(const QDBusConnection& bus, const std::string& title,
                                const std::optional<std::string>& body);

// Opens a directory with the desktop's default handler. GUI thread.
DesktopResult open_with_desktop(const std::string& directory);

// Asks the file manager (org.freedesktop.FileManager1.ShowItems on `bus`) to
// show `file` selected. When no file manager answers, opens the directory
// that holds the file with `open_directory` instead. Any thread.
DesktopResult reveal_in_file_manager(const QDBusConnection& bus, const std::string& file,
                                     const std::function<DesktopResult(const std::string&)>& open_directory);

}  // namespace loupewise::shell
