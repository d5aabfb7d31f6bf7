#pragma once
// Start of processing: a folder's assets that are not ready become one
// prioritized batch for the preview engine's scheduler.
#include <cstdint>
#include <string>
#include <vector>

#include "app/host.h"

namespace loupewise {
class DbState;
}

namespace loupewise::preview {

class Engine;
class PreviewScheduler;
struct PreviewTask;

// Start of processing on the calling thread: heals the folder, selects its
// unready assets, queues them on `scheduler` (replacing the pending queue
// when `reset`; none: nothing is queued) and sends "pipeline://started".
// Takes the catalogue lock itself; the caller must not hold it.
void run_start_of_processing(Host& host, DbState& db, PreviewScheduler* scheduler, const std::string& folder_id,
                             bool reset);

// The same on the calling thread with `engine`'s scheduler (null engine or
// an engine without workers: nothing is queued). No result.
void start_preview_processing(Host& host, DbState& db, Engine* engine, const std::string& folder_id, bool reset);

// Queues previews of assets just entered into the catalogue (files landing
// during an ingest) behind every waiting task, without resetting the queue:
// the photos the page asks for stay ahead of them. Nothing without workers.
void queue_new_previews(Engine* engine, std::vector<PreviewTask> tasks);

// The page asks for the asset's preview (prioritize_preview): a step of the
// user, which keeps the background analysis to one core; marks it shown
// in the cache and moves its queued task to `priority`'s level; a preview
// the cache evicted is queued again at that level. Nothing without workers.
void request_preview(DbState& db, Engine* engine, const std::string& asset_id, std::int32_t priority);

// The same start, handed to `engine`: queued for its flush thread, which
// runs it as start_preview_processing does, and the call returns at once.
// Without a running flush thread (no engine, start-up failed, or it is
// stopping) it runs the start on the calling thread before returning.
void queue_preview_processing(Host& host, DbState& db, Engine* engine, const std::string& folder_id, bool reset);

}  // namespace loupewise::preview
