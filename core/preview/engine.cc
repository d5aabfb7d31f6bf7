#include "preview/engine.h"

#include <pthread.h>

#include <chrono>

#include "app/logging.h"
#include "app/paths.h"
#include "catalog/cache_limit_pref.h"
#include "catalog/connection.h"
#include "catalog/db_state.h"
#include "preview/flush.h"
#include "preview/processing.h"
#include "preview/task.h"

namespace loupewise::preview {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::preview::pipeline";
constexpr auto kBusyTick = std::chrono::milliseconds(50);
constexpr auto kIdleTick = std::chrono::milliseconds(150);

// The gate of the disk holding the data folder: it logs and reports the
// pause and the resume, and on the resume gives the catalogue back its
// reserved room.
std::unique_ptr<SpaceGate> make_space_gate(Host& host, DbState& db) {
  auto app_dir = host.app_data_dir();
  const std::filesystem::path folder = app_dir ? data_folder(*app_dir) : std::filesystem::path();
  auto measure = [folder]() -> std::optional<DiskSpace> {
    if (folder.empty()) return std::nullopt;
    return disk_space(folder);
  };
  auto notice = [&host, &db, folder](bool paused, const DiskSpace& space, std::uint64_t reserve) {
    const std::string free_mb = std::to_string(space.available / 1'000'000) + " MB";
    if (paused) {
      log::warn(kTarget, "Preview pipeline paused: " + free_mb + " free on the disk of " + path_to_text(folder) +
                             ", below the reserve of " + std::to_string(reserve / 1'000'000) + " MB");
      host.emit("pipeline://paused", Json{{"free_bytes", space.available},
                                          {"reserve_bytes", reserve},
                                          {"folder", path_to_text(folder)}});
    } else {
      log::info(kTarget, "Preview pipeline resumed: " + free_mb + " free");
      db.keep_room_reserve();
      host.emit("pipeline://resumed", Json{{"free_bytes", space.available}});
    }
  };
  return std::make_unique<SpaceGate>(std::move(measure), std::move(notice));
}

}  // namespace

std::expected<void, std::string> Engine::start() {
  if (auto ok = cache.initialize(*host_); !ok) return ok;
  if (db_) cache.set_limit(stored_cache_limit(db_->lock().get()));
  space_gate = make_space_gate(*host_, *db_);
  results.on_append([this] { wake_for_results(); });
  auto started = PreviewScheduler::start(worker_count_for(available_processors()), [this](const PreviewTask& task) {
    if (space_gate->wait_for_room()) process_preview_task(task, cache, results);
  });
  if (!started) return std::unexpected(started.error());
  scheduler = *started;
  if (auto ok = start_flush_thread(); !ok) return ok;
  if (db_) analysis = std::make_unique<AnalysisWorker>(*host_, *db_, scheduler.get());
  log::info(kTarget, "Preview pipeline initialized");
  return {};
}

std::expected<void, std::string> Engine::start_flush_thread() {
  try {
    flush_thread_ = std::thread([this] { flush_loop(); });
  } catch (const std::system_error& e) {
    return std::unexpected(std::string("Failed to start preview flush thread: ") + e.what());
  }
  std::lock_guard lock(mutex_);
  accepting_starts_ = true;
  return {};
}

bool Engine::queue_start(std::string folder_id, bool reset) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || !accepting_starts_) return false;
    starts_.push_back({std::move(folder_id), reset});
  }
  wake_.notify_all();
  return true;
}

void Engine::expect_first_results() {
  eager_ = true;
  wake_for_results();
}

void Engine::wake_for_results() {
  if (!eager_.load()) return;
  { std::lock_guard lock(mutex_); }  // the flush thread is waiting or has not checked yet
  wake_.notify_all();
}

void Engine::flush_loop() {
  pthread_setname_np(pthread_self(), "preview-flush");
  using Clock = std::chrono::steady_clock;
  // The flush and progress ticks keep their own rhythm, except that the
  // first results after a start of processing are flushed as soon as they
  // are buffered: the photo on screen is among them.
  auto next_tick = Clock::now();
  const auto waiting = [this] { return results.ready_count() > 0 || results.failure_count() > 0; };
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    std::deque<FolderStart> starts = std::exchange(starts_, {});
    lock.unlock();
    for (const FolderStart& start : starts)
      run_start_of_processing(*host_, *db_, scheduler.get(), start.folder_id, start.reset);
    if (!starts.empty()) eager_ = true;
    const bool first = eager_ && waiting();
    if (first) eager_ = false;
    if (first || Clock::now() >= next_tick) {
      const bool flushing = first || waiting() || results.evicted_count() > 0;
      if (flushing) {
        auto flushed = flush_results(*host_, *db_, results, scheduler.get(), take_found_ratings);
        if (!flushed) log::warn(kTarget, "Preview flush error: " + flushed.error());
        else if (*flushed > 0) log::debug(kTarget, "Flushed " + std::to_string(*flushed) + " preview results");
      } else {
        // Repeated every idle tick: the page keeps its progress from these reports.
        report_progress(*host_, results, scheduler.get());
      }
      next_tick = Clock::now() + (flushing ? kBusyTick : kIdleTick);
    }
    lock.lock();
    wake_.wait_until(lock, next_tick, [&] { return stopping_ || !starts_.empty() || (eager_ && waiting()); });
  }
}

void Engine::apply_cache_limit(std::uint64_t bytes) {
  cache.set_limit(bytes);
  results.append_evicted(cache.evict_over_limit());
}

void Engine::stop() {
  std::lock_guard serial(stop_mutex_);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (space_gate) space_gate->stop();
  if (analysis) analysis->stop();
  if (scheduler) scheduler->stop();
  if (flush_thread_.joinable()) flush_thread_.join();
}

}  // namespace loupewise::preview
