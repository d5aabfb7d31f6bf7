// updater.*.
#include "services/service_table.h"

namespace loupewise::shell {

void add_updater_services(ShellServices& services, Updater& updater) {
  services.add("updater.check", [&updater](const Json&, ServiceReply reply) {
    updater.check([reply](std::expected<std::optional<UpdateManifest>, std::string> found) {
      if (!found) return reply.fail(found.error());
      if (!*found) return reply.ok(nullptr);
      const UpdateManifest& update = **found;
      reply.ok(Json{{"version", update.version_text}, {"notes", update.notes ? Json(*update.notes) : Json(nullptr)}});
    });
  });
  services.add("updater.packageManaged",
               [&updater](const Json&, ServiceReply reply) { reply.ok(updater.package_managed()); });
  services.add("updater.downloadAndInstall", [&services, &updater](const Json&, ServiceReply reply) {
    updater.download_and_install(
        [&services](qint64 downloaded, std::optional<qint64> total) {
          services.notify("updater.progress",
                          Json{{"downloaded", downloaded}, {"total", total ? Json(*total) : Json(nullptr)}});
        },
        [reply](std::expected<void, std::string> installed) {
          if (!installed) return reply.fail(installed.error());
          reply.ok();
        });
  });
}

}  // namespace loupewise::shell
