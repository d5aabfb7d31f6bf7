#pragma once
// Start-up and shutdown of the core.
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/host.h"
#include "bridge/dispatcher.h"
#include "preview/engine.h"
#include "sidecars/sidecar_writer.h"

namespace loupewise {

class DbState;

// What start-up leaves running. The members end in reverse order: the
// dispatcher first (no command runs after it), then the preview engine,
// whose threads stop before the catalogue goes.
struct Core {
  std::shared_ptr<DbState> db;
  // Null when started without the preview engine.
  std::unique_ptr<preview::Engine> engine;
  // Writes ratings to XMP sidecars in the background; what is queued is
  // written before it goes.
  std::unique_ptr<sidecars::Writer> sidecar_writer;
  std::unique_ptr<Dispatcher> dispatcher;
};

struct CoreOptions {
  // Off in tests of other modules that want the catalogue to change only
  // through their own commands.
  bool preview_engine = true;
};

// The start-up hook: logs, opens and migrates the catalogue (removing the
// unfinished copies a killed process left in its backups folder and putting
// back folders it left scanning), starts the preview engine and binds every
// command. A catalogue folder on a read-only mount fails with "…The
// catalogue folder {path} is read-only". On failure the error is the fatal
// message ("Failed to initialize database: …" or "Failed to run database
// migrations: …") and the caller ends the process with it.
//
// A catalogue file that opening would lose is refused before it is opened
// and left as it is: one that is not an SQLite database, and an empty one
// while a backup exists (opening it would start an empty library over the
// photographer's work). The message then names the newest backup and how to
// put it back. An empty file with no backup is a first start.
std::expected<Core, std::string> start_core(Host& host, CoreOptions options = {});

// What the desktop app shows when start_core failed.
struct StartupFailure {
  std::string reason;  // start_core's fatal message
  std::filesystem::path backups_folder;
  std::optional<std::filesystem::path> newest_backup;
  // A backup that opens and migrates cleanly exists and the catalogue file
  // is empty, not a database, or failed to migrate: putting the newest such
  // backup in its place (restore_backup) lets start-up go on.
  bool restorable = false;
};

// Looks at the catalogue file and the backups of `app_data_dir` after
// start_core failed with `reason`.
StartupFailure explain_startup_failure(const std::filesystem::path& app_data_dir, std::string reason);

// The text of the failure's message box: the reason and where the backups
// are.
std::string startup_failure_text(const StartupFailure& failure);

// Writes the two exit lines; nothing else happens at exit.
void log_exit();

}  // namespace loupewise
