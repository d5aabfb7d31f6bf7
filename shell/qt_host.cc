#include "qt_host.h"

#include <QDBusConnection>

#include "services/desktop.h"

namespace loupewise::shell {

QtHost::QtHost(std::filesystem::path app_data_dir, Bridge& bridge, FolderPicker& picker, GuiThread& gui)
    : app_data_dir_(std::move(app_data_dir)), bridge_(bridge), picker_(picker), gui_(gui) {}

std::expected<std::filesystem::path, std::string> QtHost::app_data_dir() { return app_data_dir_; }

FolderPick QtHost::pick_folder(const std::string& title) { return picker_.pick(title); }

void QtHost::emit(const std::string& event, const Json& payload) {
  bridge_.post_event(event, json_text(payload));
}

std::expected<void, std::string> QtHost::notify(const std::string& title, const std::optional<std::string>& body) {
  return send_notification(QDBusConnection::sessionBus(), title, body);
}

std::expected<void, std::string> QtHost::open_directory(const std::string& path) {
  DesktopResult result = std::unexpected("The application is shutting down");
  gui_.run([&] { result = open_with_desktop(path); });
  return result;
}

std::expected<void, std::string> QtHost::reveal_file(const std::string& path) {
  return reveal_in_file_manager(QDBusConnection::sessionBus(), path,
                                [this](const std::string& directory) { return open_directory(directory); });
}

}  // namespace loupewise::shell
