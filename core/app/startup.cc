/*
 * Brings the core up in a fixed order: data directory, catalogue connection, migrations,
 * background checkpoints, preview engine, then the dispatcher and its commands. A failure in the
 * first three ends start-up with a prefixed message, while a failure of the checkpoints or the
 * preview engine is logged and start-up goes on. One DbState is handed as a shared pointer to the
 * engine, the dispatcher and the returned Core.
 */
#include "app/startup.h"

#include "app/commands.h"
#include "app/logging.h"
#include "catalog/connection.h"
#include "catalog/db_state.h"
#include "catalog/migrations.h"
#include "preview/engine.h"

namespace loupewise {
namespace {
constexpr std::string_view kTarget = "loupewise_lib";
}

std::expected<Core, std::string> start_core(Host& host, CoreOptions options) {
  log::info(kTarget, "Loupewise application starting up");
  log::debug(kTarget, "App handle initialized for package: Loupewise");

  auto app_dir = host.app_data_dir();
  if (!app_dir) return std::unexpected("Failed to initialize database: " + app_dir.error());
  auto connection = open_catalogue(*app_dir);
  if (!connection) return std::unexpected("Failed to initialize database: " + connection.error());

  // The connection moves into the shared state, so from here on the catalogue is reached through
  // db.
  auto db = std::make_shared<DbState>(std::move(*connection));
  if (auto ok = run_migrations(*db, host); !ok)
    return std::unexpected("Failed to run database migrations: " + ok.error());
  // Without the background checkpointer SQLite checkpoints inside commits,
  // which is slower for the command that pays but loses nothing.
  if (auto ok = db->start_background_checkpoints(); !ok) log::warn(kTarget, ok.error());

  if (options.preview_engine) {
    if (auto ok = start_preview_engine(host, db); !ok)
      log::error(kTarget, "Failed to initialize preview pipeline: " + ok.error());
  }

  log::info(kTarget, "Database initialized and migrations applied");

  Core core{db, std::make_unique<Dispatcher>(host, db)};
  bind_commands(*core.dispatcher);
  return core;
}

void log_exit() {
  log::info(kTarget, "Loupewise application exiting \u2014 performing cleanup");
  log::info(kTarget, "Cleanup complete");
}

}  // namespace loupewise
