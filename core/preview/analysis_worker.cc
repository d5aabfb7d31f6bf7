#include "preview/analysis_worker.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <optional>

#include "app/file_io.h"
#include "app/logging.h"
#include "catalog/db_state.h"
#include "preview/analysis_store.h"
#include "preview/focus_area.h"
#include "preview/scheduler.h"

namespace loupewise::preview {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::preview::analysis";
constexpr auto kIdleTick = std::chrono::milliseconds(500);
constexpr int kBatch = 8;

void run_at_idle_priority() {
  sched_param idle{};
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
}

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool previews_waiting(const PreviewScheduler* scheduler) {
  if (!scheduler) return false;
  const SchedulerCounts counts = scheduler->counts();
  return counts.queued > 0 || counts.active > 0;
}

}  // namespace

AnalysisWorker::AnalysisWorker(Host& host, DbState& db, const PreviewScheduler* scheduler)
    : host_(host), db_(db), scheduler_(scheduler), thread_([this] { run(); }) {}

void AnalysisWorker::note_step() { last_step_ns_ = now_ns(); }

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
  run_at_idle_priority();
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
  const std::int64_t last_step = last_step_ns_;
  const bool stepping =
      last_step != 0 && now_ns() - last_step < std::chrono::nanoseconds(kStepQuiet).count();
  const unsigned lanes = stepping ? 1 : std::max(1u, available_processors());
  std::vector<AnalysisJob> jobs;
  {
    auto reader = db_.read();
    if (!reader) return false;
    auto found = assets_to_analyse(reader->get(), kBatch * static_cast<int>(lanes));
    if (!found) {
      log::warn(kTarget, "Analysis selection failed: " + found.error());
      return false;
    }
    jobs = std::move(*found);
  }
  if (jobs.empty()) return false;
  // Each lane takes the next job until none is left; a preview task queued
  // meanwhile goes first, and what is analysed so far is kept.
  std::vector<std::optional<AnalysisOutcome>> slots(jobs.size());
  std::atomic<std::size_t> next{0};
  auto lane = [&] {
    for (std::size_t i; (i = next++) < jobs.size();) {
      if (previews_waiting(scheduler_)) return;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
      }
      auto bytes = read_file_text(jobs[i].preview_path);
      if (!bytes) {
        slots[i] = AnalysisOutcome{jobs[i], std::unexpected("Preview not readable: " + bytes.error()), std::nullopt};
        continue;
      }
      slots[i] = AnalysisOutcome{
          jobs[i], analysis::analyse_preview(std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size())),
          read_focus_area(jobs[i].absolute_path)};
    }
  };
  std::vector<std::thread> helpers;
  for (unsigned i = 1; i < lanes && i < jobs.size(); ++i)
    helpers.emplace_back([&] {
      run_at_idle_priority();
      lane();
    });
  lane();
  for (std::thread& helper : helpers) helper.join();
  std::vector<AnalysisOutcome> outcomes;
  for (auto& slot : slots)
    if (slot) outcomes.push_back(std::move(*slot));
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
