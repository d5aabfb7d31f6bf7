/*
 * Turns catalogue rows into scheduler tasks along three paths: a folder's start, photos just
 * ingested, and a single photo the page asks for. A folder start goes to the engine's queue if it
 * accepts it and otherwise runs on the calling thread. Both catalogue queries finish and give up
 * their access before anything is enqueued.
 */
#include "preview/processing.h"

#include <limits>
#include <vector>

#include "app/logging.h"
#include "catalog/db_state.h"
#include "preview/engine.h"
#include "preview/healing.h"
#include "preview/statements.h"

namespace loupewise::preview {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::preview::pipeline";
// Previews the cache evicted are made again when the page asks for them
// (request_preview), not by every start: a folder larger than the cache
// would otherwise be extracted again at each opening.
const std::string kUnreadyAssets =
    "SELECT id, absolute_path, media_type FROM photo_assets\n"
    "         WHERE folder_id = ?1 AND preview_status != 'ready' AND error_code IS NOT '" + kEvictedMark + "'";

}  // namespace

void run_start_of_processing(Host& host, DbState& db, PreviewScheduler* scheduler, const std::string& folder_id,
                             bool reset) {
  // Healing comes before the selection so that the query sees whatever it changed; a failed heal
  // is logged and the start goes on.
  if (auto healed = heal_missing_previews(db, folder_id); !healed)
    log::warn(kTarget, "Preview cache heal failed for " + folder_id + ": " + healed.error());

  std::vector<PreviewTask> tasks;
  {
    auto guard = db.lock();
    // The query tests error_code with IS NOT because != yields NULL for a NULL code and would drop
    // assets without an error.
    sql::Statement select(guard.get(), kUnreadyAssets);
    if (!select.ok()) return;
    select.bind(1, std::string_view(folder_id));
    // A failing step ends the selection with what was read.
    (void)sql::for_each_row(select, [&](const sql::Statement& row) {
      tasks.push_back({row.text(0), row.text(1), row.text(2)});
    });
  }
  // With nothing to do, no event is sent, and even with `reset` the pending queue stays as it was.
  if (tasks.empty()) return;

  for (std::size_t i = 0; i < tasks.size(); ++i) tasks[i].priority = batch_priority(i);
  // Counted here because the enqueue below moves `tasks` away.
  const std::size_t total = tasks.size();
  log::info(kTarget, "Starting preview pipeline for folder " + folder_id + ": " + std::to_string(total) +
                         " tasks (reset=" + (reset ? "true" : "false") + ")");
  if (scheduler) scheduler->enqueue(std::move(tasks), reset);
  host.emit("pipeline://started", Json{{"folder_id", folder_id}, {"total", total}});
}

void start_preview_processing(Host& host, DbState& db, Engine* engine, const std::string& folder_id, bool reset) {
  run_start_of_processing(host, db, engine ? engine->scheduler.get() : nullptr, folder_id, reset);
  if (engine) engine->expect_first_results();
}

void queue_new_previews(Engine* engine, std::vector<PreviewTask> tasks) {
  if (!engine || !engine->scheduler || tasks.empty()) return;
  // The largest index gives all these tasks one shared priority, whatever their position.
  for (PreviewTask& task : tasks) task.priority = batch_priority(std::numeric_limits<std::size_t>::max());
  engine->scheduler->enqueue(std::move(tasks), false);
}

void request_preview(DbState& db, Engine* engine, const std::string& asset_id, std::int32_t priority) {
  if (!engine || !engine->scheduler) return;
  if (engine->analysis) engine->analysis->note_step();
  engine->cache.mark_shown(asset_id);
  // A true result ends the request here; otherwise the catalogue decides whether a new task is
  // needed.
  if (engine->scheduler->prioritize(asset_id, priority)) return;
  std::optional<PreviewTask> task;
  {
    auto reader = db.read();
    if (!reader) return;
    sql::Statement select(reader->get(),
                          "SELECT absolute_path, media_type FROM photo_assets WHERE id = ?1 AND error_code = '" +
                              kEvictedMark + "' AND preview_status = 'pending'");
    select.bind(1, std::string_view(asset_id));
    // No row or a failed step leaves `task` empty, so nothing is queued.
    if (auto row = select.step(); row && *row) task = PreviewTask{asset_id, select.text(0), select.text(1)};
  }
  if (!task) return;
  task->priority = requested_level(priority);
  engine->scheduler->enqueue({std::move(*task)}, false);
}

void queue_preview_processing(Host& host, DbState& db, Engine* engine, const std::string& folder_id, bool reset) {
  if (engine && engine->queue_start(folder_id, reset)) return;
  start_preview_processing(host, db, engine, folder_id, reset);
}

}  // namespace loupewise::preview
