#include "assembly/storage_commands.h"

#include <system_error>

#include "app/clock.h"
#include "app/logging.h"
#include "app/paths.h"
#include "catalog/backup.h"
#include "catalog/connection.h"

namespace loupewise {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::commands::preview_pipeline";

// The data folder's path; the folder is not created.
Outcome get_app_data_path(const Json&, CommandContext& ctx) {
  auto app_dir = ctx.host.app_data_dir();
  if (!app_dir) return Outcome::failure("App data dir error: " + app_dir.error());
  return Outcome::success(path_to_text(data_folder(*app_dir)));
}

// A dated copy of the catalogue in the backups folder. It runs without the
// catalogue lock on a connection of its own, so the copy holds every
// committed transaction even while other commands write.
Outcome backup_database(const Json&, CommandContext& ctx) {
  auto app_dir = ctx.host.app_data_dir();
  if (!app_dir) return Outcome::failure("App data dir error: " + app_dir.error());
  auto folder = backups_folder(*app_dir);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return Outcome::failure("Cannot create backup dir: " + ec.message());
  auto destination = folder / ("loupewise-manual-" + std::to_string(unix_seconds()) + ".db");
  if (auto ok = copy_database_file(database_path(*app_dir), destination); !ok)
    return Outcome::failure("Backup failed: " + ok.error());
  auto text = path_to_text(destination);
  log::info(kTarget, "Database backed up to " + text);
  return Outcome::success(text);
}

}  // namespace

void bind_storage_commands(Dispatcher& dispatcher) {
  dispatcher.bind("get_app_data_path", get_app_data_path);
  dispatcher.bind("backup_database", backup_database);
}

}  // namespace loupewise
