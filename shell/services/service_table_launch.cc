// launch.takeFolders and the "launch.folders" notification.
#include "launch_folders.h"
#include "services/service_table.h"

namespace loupewise::shell {

void add_launch_services(ShellServices& services, LaunchFolders& folders) {
  services.add("launch.takeFolders", [&folders](const Json&, ServiceReply reply) {
    Json paths = Json::array();
    for (const QString& path : folders.take()) paths.push_back(path.toStdString());
    reply.ok(std::move(paths));
  });
}

void notify_launch_folders(ShellServices& services) { services.notify("launch.folders", Json::object()); }

}  // namespace loupewise::shell
