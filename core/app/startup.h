#pragma once
// Start-up and shutdown of the core.
#include <expected>
#include <memory>
#include <string>

#include "app/host.h"
#include "bridge/dispatcher.h"

namespace loupewise {

class DbState;

// What start-up leaves running for the life of the process.
struct Core {
  std::shared_ptr<DbState> db;
  std::unique_ptr<Dispatcher> dispatcher;
};

struct CoreOptions {
  // Off in tests of other modules that want the catalogue to change only
  // through their own commands.
  bool preview_engine = true;
};

// The start-up hook: logs, opens and migrates the catalogue, starts the
// preview engine and binds every command. On failure the error is the fatal
// message ("Failed to initialize database: …" or "Failed to run database
// migrations: …") and the caller ends the process with it.
std::expected<Core, std::string> start_core(Host& host, CoreOptions options = {});

// Writes the two exit lines; nothing else happens at exit.
void log_exit();

}  // namespace loupewise
