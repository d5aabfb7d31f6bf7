#pragma once
// Start-up of the core in the desktop app. A failure is printed on standard
// error and shown in a message box before the app exits; when the catalogue
// file cannot be read and a backup exists, the box offers to put the newest
// backup in its place and start-up goes on with it.
#include <filesystem>
#include <optional>

#include "app/host.h"
#include "assembly/startup.h"
#include "services/dialogs.h"

namespace loupewise::shell {

// Starts the core for `host`, whose app data directory is `app_data_dir`;
// none once the user has been shown why it could not start (the caller then
// exits non-zero). GUI thread, before the event loop runs.
std::optional<Core> start_core_or_explain(Host& host, const std::filesystem::path& app_data_dir, Dialogs& dialogs);

}  // namespace loupewise::shell
