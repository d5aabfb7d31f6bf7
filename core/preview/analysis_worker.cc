#include "preview/analysis_worker.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>

#include "app/file_io.h"
#include "app/logging.h"
#include "catalog/db_state.h"
#include "preview/analysis_store.h"
#include "preview/scheduler.h"

namespace loupewise::preview {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::preview::analysis";
constexpr auto kIdleTick = std::chrono::milliseconds(500);
constexpr int kBatch = 8;

bool previews_waiting(const PreviewScheduler* scheduler) {
  if (!scheduler) return false;
  const SchedulerCounts counts = scheduler->counts();
  return counts.queued > 0 || counts.active > 0;
}

}  // namespace

AnalysisWorker::AnalysisWorker(Host& host, DbState& db, const PreviewScheduler* scheduler)
    : host_(host), db_(db), scheduler_(scheduler), thread_([this] { run(); }) {}

void AnalysisWorker::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void AnalysisWorker::run() {
  pthread_setname_np(pthread_self(), "loupe-analysis");
  sched_param idle{};
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
  bool busy = false;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      // After a batch the next follows at once; idle, it looks again every tick.
      if (!busy) wake_.wait_for(lock, kIdleTick, [&] { return stopping_; });
      if (stopping_) return;
    }
    busy = !previews_waiting(scheduler_) && analyse_batch();
  }
}

bool AnalysisWorker::analyse_batch() {
  std::vector<AnalysisJob> jobs;
  {
    auto reader = db_.read();
    if (!reader) return false;
    auto found = assets_to_analyse(reader->get(), kBatch);
    if (!found) {
      log::warn(kTarget, "Analysis selection failed: " + found.error());
      return false;
    }
    jobs = std::move(*found);
  }
  if (jobs.empty()) return false;
  std::vector<AnalysisOutcome> outcomes;
  for (AnalysisJob& job : jobs) {
    // A preview task queued meanwhile goes first; what is analysed so far is kept.
    if (previews_waiting(scheduler_)) break;
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    auto bytes = read_file_text(job.preview_path);
    if (!bytes) {
      outcomes.push_back({std::move(job), std::unexpected("Preview not readable: " + bytes.error())});
      continue;
    }
    auto result = analysis::analyse_preview(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
    outcomes.push_back({std::move(job), std::move(result)});
  }
  if (outcomes.empty()) return false;
  std::expected<std::vector<std::string>, std::string> stored;
  {
    auto guard = db_.lock();
    stored = store_analyses(guard.get(), outcomes);
  }
  if (!stored) {
    log::warn(kTarget, "Analysis not stored: " + stored.error());
    return false;
  }
  if (!stored->empty()) host_.emit("analysis://ready", Json{{"asset_ids", *stored}});
  return true;
}

}  // namespace loupewise::preview
