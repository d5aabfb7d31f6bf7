// Start of processing: a folder's assets that are not ready become one
// prioritized batch for the scheduler.
#include <vector>

#include "app/logging.h"
#include "catalog/db_state.h"
#include "preview/engine.h"
#include "preview/pipeline.h"

namespace loupewise {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::preview::pipeline";
constexpr std::string_view kUnreadyAssets =
    "SELECT id, absolute_path, media_type FROM photo_assets\n"
    "         WHERE folder_id = ?1 AND preview_status != 'ready'";

}  // namespace

void start_preview_processing(Host& host, DbState& db, const std::string& folder_id, bool reset) {
  if (auto healed = heal_missing_previews(db, folder_id); !healed)
    log::warn(kTarget, "Preview cache heal failed for " + folder_id + ": " + healed.error());

  std::vector<preview::PreviewTask> tasks;
  {
    auto guard = db.lock();
    sql::Statement select(guard.get(), kUnreadyAssets);
    if (!select.ok()) return;
    select.bind(1, std::string_view(folder_id));
    while (true) {
      auto row = select.step();
      if (!row) break;  // a failing step ends the selection with what was read
      if (!*row) break;
      tasks.push_back({select.text(0), select.text(1), select.text(2)});
    }
  }
  if (tasks.empty()) return;

  for (std::size_t i = 0; i < tasks.size(); ++i) tasks[i].priority = preview::batch_priority(i);
  const std::size_t total = tasks.size();
  log::info(kTarget, "Starting preview pipeline for folder " + folder_id + ": " + std::to_string(total) +
                         " tasks (reset=" + (reset ? "true" : "false") + ")");
  if (auto engine = preview::current_engine(); engine && engine->scheduler)
    engine->scheduler->enqueue(std::move(tasks), reset);
  host.emit("pipeline://started", Json{{"folder_id", folder_id}, {"total", total}});
}

}  // namespace loupewise
