#include "assembly/startup.h"

#include "app/logging.h"
#include "app/paths.h"
#include "assembly/commands.h"
#include "catalog/connection.h"
#include "catalog/db_state.h"
#include "catalog/leftovers.h"
#include "catalog/migrations.h"
#include "catalog/restore.h"
#include "library/ratings.h"
#include "library/scan_status.h"

namespace loupewise {
namespace {

constexpr std::string_view kTarget = "loupewise_lib";
constexpr std::string_view kMigrationFailure = "Failed to run database migrations: ";

// Refuses the catalogue file of `app_dir` when opening it would lose it (see
// start_core).
std::expected<void, std::string> check_catalogue_file(const std::filesystem::path& app_dir) {
  const auto path = database_path(app_dir);
  const auto kind = inspect_catalogue_file(path);
  if (!kind) return std::unexpected(kind.error());
  if (*kind == CatalogueFile::Missing || *kind == CatalogueFile::Database) return {};
  const auto backup = newest_backup(backups_folder(app_dir));
  if (*kind == CatalogueFile::Empty && !backup) return {};

  const std::string file = path_to_text(path);
  std::string text = *kind == CatalogueFile::Empty
                         ? "The catalogue file " + file +
                               " is empty (0 bytes) while backups exist; it was left as it is instead of being "
                               "replaced by an empty library."
                         : "The catalogue file " + file + " is not an SQLite database; it was left as it is.";
  if (backup)
    text += " The newest backup is " + path_to_text(*backup) + ": to restore it, move " + file +
            " aside and copy the backup in its place.";
  return std::unexpected(text);
}

}  // namespace

std::expected<Core, std::string> start_core(Host& host, CoreOptions options) {
  log::info(kTarget, "Loupewise application starting up");
  log::debug(kTarget, "App handle initialized for package: Loupewise");

  auto app_dir = host.app_data_dir();
  if (!app_dir) return std::unexpected("Failed to initialize database: " + app_dir.error());
  if (auto usable = check_catalogue_file(*app_dir); !usable)
    return std::unexpected("Failed to initialize database: " + usable.error());
  auto connection = open_catalogue(*app_dir);
  if (!connection) return std::unexpected("Failed to initialize database: " + connection.error());

  remove_temporary_catalogue_files(*app_dir);

  auto db = std::make_shared<DbState>(std::move(*connection));
  if (auto ok = run_migrations(*db, host); !ok)
    return std::unexpected(std::string(kMigrationFailure) + ok.error());
  {
    auto guard = db->lock();
    if (auto restored = restore_interrupted_scans(guard.get()); !restored)
      log::warn(kTarget, restored.error());
    else if (*restored > 0)
      log::info(kTarget, std::to_string(*restored) + " folders left scanning by an interrupted scan were put back");
  }
  // Without the background checkpointer SQLite checkpoints inside commits,
  // which is slower for the command that pays but loses nothing.
  if (auto ok = db->start_background_checkpoints(); !ok) log::warn(kTarget, ok.error());
  db->keep_room_reserve();

  std::unique_ptr<preview::Engine> engine;
  if (options.preview_engine) {
    engine = std::make_unique<preview::Engine>(host, db);
    engine->take_found_ratings = take_found_ratings;
    if (auto ok = engine->start(); !ok) log::error(kTarget, "Failed to initialize preview pipeline: " + ok.error());
  }

  log::info(kTarget, "Database initialized and migrations applied");

  Core core{db, std::move(engine), std::make_unique<sidecars::Writer>(host, db), nullptr};
  core.dispatcher = std::make_unique<Dispatcher>(host, db, core.engine.get());
  bind_commands(*core.dispatcher, *core.sidecar_writer);
  // Sidecar writes a crash or an unplugged card left owed are written now.
  core.sidecar_writer->resume();
  return core;
}

StartupFailure explain_startup_failure(const std::filesystem::path& app_data_dir, std::string reason) {
  StartupFailure failure{std::move(reason), backups_folder(app_data_dir), newest_backup(backups_folder(app_data_dir))};
  const auto kind = inspect_catalogue_file(database_path(app_data_dir));
  const bool migration_failed = failure.reason.starts_with(kMigrationFailure);
  failure.restorable = failure.newest_backup && kind &&
                       (*kind == CatalogueFile::Empty || *kind == CatalogueFile::NotADatabase ||
                        (*kind == CatalogueFile::Database && migration_failed));
  return failure;
}

std::string startup_failure_text(const StartupFailure& failure) {
  std::string text = failure.reason + "\n\nAutomatic backups of the catalogue are kept in " +
                     path_to_text(failure.backups_folder) + ".";
  if (failure.newest_backup && !failure.restorable)
    text += " The newest is " + path_to_text(failure.newest_backup->filename()) + ".";
  return text;
}

void log_exit() {
  log::info(kTarget, "Loupewise application exiting \u2014 performing cleanup");
  log::info(kTarget, "Cleanup complete");
}

}  // namespace loupewise
