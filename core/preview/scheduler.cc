#include "preview/scheduler.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>

#include "app/logging.h"

namespace loupewise::preview {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::preview::scheduler";
constexpr auto kIdlePoll = std::chrono::milliseconds(100);
// The nice value of the preview workers: they yield the processors to any
// ordinary thread that wants them, and take them whole when nothing does.
constexpr int kWorkerNice = 10;

const char* level_name(std::uint8_t level) {
  static constexpr const char* kNames[] = {"P0", "P1", "P2", "P3", "P4"};
  return kNames[level < 5 ? level : 4];
}

void insert_by_priority(std::deque<PreviewTask>& queue, PreviewTask task) {
  auto at = insertion_position(queue, task.priority);
  queue.insert(queue.begin() + static_cast<std::ptrdiff_t>(at), std::move(task));
}

}  // namespace

std::uint8_t batch_priority(std::size_t position) {
  if (position == 0) return 0;
  if (position <= 4) return 1;
  if (position <= 24) return 2;
  return 4;
}

std::uint8_t requested_level(std::int32_t priority) {
  return priority >= 0 && priority <= 3 ? static_cast<std::uint8_t>(priority) : 4;
}

std::size_t insertion_position(const std::deque<PreviewTask>& queue, std::uint8_t priority) {
  if (queue.empty()) return 0;
  std::size_t base = 0;
  std::size_t size = queue.size();
  while (size > 1) {
    std::size_t half = size / 2;
    std::size_t mid = base + half;
    if (queue[mid].priority <= priority) base = mid;
    size -= half;
  }
  return queue[base].priority < priority ? base + 1 : base;
}

unsigned worker_count_for(unsigned processors) {
  if (processors == 0) return 4;
  return std::clamp(processors, 2u, 8u);
}

unsigned available_processors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
  return std::thread::hardware_concurrency();
}

std::expected<std::shared_ptr<PreviewScheduler>, std::string> PreviewScheduler::start(unsigned workers,
                                                                                      Processor process) {
  std::shared_ptr<PreviewScheduler> scheduler(new PreviewScheduler());
  scheduler->process_ = std::move(process);
  try {
    for (unsigned i = 0; i < workers; ++i) scheduler->workers_.emplace_back([s = scheduler.get(), i] { s->work(i); });
  } catch (const std::system_error&) {
    scheduler->stop();
    return std::unexpected("Failed to spawn preview worker");
  }
  if (workers > 0) log::info(kTarget, "Preview scheduler started with " + std::to_string(workers) + " workers");
  return scheduler;
}

PreviewScheduler::~PreviewScheduler() { stop(); }

void PreviewScheduler::work(unsigned index) {
  std::string name = "loupe-preview-" + std::to_string(index);
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
  // Previews are background work: the window, the commands answering it and
  // other programs come first when the processors are busy. On Linux a
  // thread's nice value is its own.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNice);
  while (running_) {
    std::optional<PreviewTask> task;
    {
      // Woken by an enqueue or the stop; the timeout is only a safety net.
      std::unique_lock lock(queue_mutex_);
      queue_ready_.wait_for(lock, kIdlePoll, [&] { return !running_ || !queue_.empty(); });
      if (!running_) break;
      if (queue_.empty()) continue;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    ++active_;
    try {
      process_(*task);
    } catch (const std::exception& e) {
      log::error(kTarget, "Preview task failed for " + task->asset_id + ": " + e.what());
    }
    --active_;
    ++completed_;
  }
}

void PreviewScheduler::enqueue(std::vector<PreviewTask> tasks, bool reset) {
  std::lock_guard slot(slot_mutex_);
  if (reset) {
    {
      std::lock_guard lock(queue_mutex_);
      queue_.clear();
    }
    completed_ = 0;
    total_ = 0;
  }
  last_pending_ = std::numeric_limits<std::uint64_t>::max();
  if (tasks.empty()) return;
  total_ += tasks.size();
  {
    std::lock_guard lock(queue_mutex_);
    for (auto& task : tasks) insert_by_priority(queue_, std::move(task));
    log::debug(kTarget, "Enqueued tasks (queue size: " + std::to_string(queue_.size()) + ")");
  }
  queue_ready_.notify_all();
}

bool PreviewScheduler::prioritize(const std::string& asset_id, std::int32_t priority) {
  const std::uint8_t level = requested_level(priority);
  std::lock_guard slot(slot_mutex_);
  std::lock_guard lock(queue_mutex_);
  auto it = std::find_if(queue_.begin(), queue_.end(), [&](const PreviewTask& t) { return t.asset_id == asset_id; });
  if (it == queue_.end()) return false;
  PreviewTask task = std::move(*it);
  queue_.erase(it);
  if (level < task.priority) {
    task.priority = level;
    if (priority == 0) queue_.push_front(std::move(task));
    else insert_by_priority(queue_, std::move(task));
    log::debug(kTarget, "Prioritized " + asset_id + " \u2192 " + level_name(level));
  } else {
    insert_by_priority(queue_, std::move(task));
  }
  return true;
}

void PreviewScheduler::measure(
    const std::function<std::uint64_t(const SchedulerCounts&)>& pending_now,
    const std::function<void(const SchedulerCounts&, std::uint64_t, std::uint64_t)>& report) {
  std::lock_guard slot(slot_mutex_);
  SchedulerCounts counts = this->counts();
  std::uint64_t pending = pending_now(counts);
  std::uint64_t previous = last_pending_.exchange(pending);
  report(counts, pending, previous);
}

SchedulerCounts PreviewScheduler::counts() const {
  SchedulerCounts counts;
  {
    std::lock_guard lock(queue_mutex_);
    counts.queued = queue_.size();
  }
  counts.active = active_;
  counts.completed = completed_;
  counts.total = total_;
  return counts;
}

std::vector<PreviewTask> PreviewScheduler::queued() const {
  std::lock_guard lock(queue_mutex_);
  return {queue_.begin(), queue_.end()};
}

void PreviewScheduler::stop() {
  std::lock_guard stopping(stop_mutex_);
  {
    std::lock_guard lock(queue_mutex_);
    running_ = false;
  }
  queue_ready_.notify_all();
  for (auto& worker : workers_)
    if (worker.joinable() && worker.get_id() != std::this_thread::get_id()) worker.join();
}

}  // namespace loupewise::preview
