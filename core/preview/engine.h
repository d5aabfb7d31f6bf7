#pragma once
// The preview engine as the rest of the core sees it: started once at
// start-up, asked to process a folder, asked to heal a folder's cache.
#include <expected>
#include <memory>
#include <string>

#include "app/host.h"

namespace loupewise {

class DbState;

// Pipeline initialization: creates the cache folders and starts the preview
// workers and the flush thread, which report to `host` and write into `db`.
// A failure leaves the program running without previews; start-up logs it
// and goes on. A second start replaces the engine of the first and stops it.
// The engine also stops when the dispatcher whose commands were bound for
// this host goes away (see bind_preview_commands), so its threads never
// outlive the host.
std::expected<void, std::string> start_preview_engine(Host& host, std::shared_ptr<DbState> db);

// Start of processing for a folder: heals it, selects its assets that are not
// ready and queues them (replacing the pending queue when `reset`). Takes the
// catalogue lock itself; the caller must not hold it. No result.
void start_preview_processing(Host& host, DbState& db, const std::string& folder_id, bool reset);

// The same start of processing, handed to the preview engine: queued for
// the engine's flush thread, which runs it as start_preview_processing does,
// and the call returns at once. Without a running engine for this host and
// catalogue (start-up failed, or it is stopping) it runs the start on the
// calling thread before returning. The caller must not hold the lock.
void queue_preview_processing(Host& host, DbState& db, const std::string& folder_id, bool reset);

// Sends the folder's ready assets whose cache files have gone back to
// pending; returns how many. Takes the catalogue lock itself.
std::expected<int, std::string> heal_missing_previews(DbState& db, const std::string& folder_id);

}  // namespace loupewise
