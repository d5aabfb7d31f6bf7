#include "preview/engine.h"

#include <pthread.h>

#include <chrono>

#include "app/logging.h"
#include "catalog/db_state.h"
#include "preview/flush.h"
#include "preview/processing.h"
#include "preview/task.h"

namespace loupewise::preview {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::preview::pipeline";
constexpr auto kBusyTick = std::chrono::milliseconds(50);
constexpr auto kIdleTick = std::chrono::milliseconds(150);

}  // namespace

std::expected<void, std::string> Engine::start() {
  if (auto ok = cache.initialize(*host_); !ok) return ok;
  auto started = PreviewScheduler::start(worker_count_for(available_processors()),
                                         [this](const PreviewTask& task) { process_preview_task(task, cache, results); });
  if (!started) return std::unexpected(started.error());
  scheduler = *started;
  if (auto ok = start_flush_thread(); !ok) return ok;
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

void Engine::flush_loop() {
  pthread_setname_np(pthread_self(), "preview-flush");
  using Clock = std::chrono::steady_clock;
  // The flush and progress ticks keep their own rhythm: a start of
  // processing, run here when it wakes the thread, does not move the next
  // tick, so the first results wait no longer than they would for a start
  // made anywhere else.
  auto next_tick = Clock::now();
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    std::deque<FolderStart> starts = std::exchange(starts_, {});
    lock.unlock();
    for (const FolderStart& start : starts)
      run_start_of_processing(*host_, *db_, scheduler.get(), start.folder_id, start.reset);
    if (Clock::now() >= next_tick) {
      const bool waiting = results.ready_count() > 0 || results.failure_count() > 0;
      if (waiting) {
        auto flushed = flush_results(*host_, *db_, results, scheduler.get(), take_found_ratings);
        if (!flushed) log::warn(kTarget, "Preview flush error: " + flushed.error());
        else if (*flushed > 0) log::debug(kTarget, "Flushed " + std::to_string(*flushed) + " preview results");
      } else {
        // Repeated every idle tick: the page keeps its progress from these reports.
        report_progress(*host_, results, scheduler.get());
      }
      next_tick = Clock::now() + (waiting ? kBusyTick : kIdleTick);
    }
    lock.lock();
    wake_.wait_until(lock, next_tick, [&] { return stopping_ || !starts_.empty(); });
  }
}

void Engine::stop() {
  std::lock_guard serial(stop_mutex_);
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (scheduler) scheduler->stop();
  if (flush_thread_.joinable()) flush_thread_.join();
}

}  // namespace loupewise::preview
