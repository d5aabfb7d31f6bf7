#pragma once
// The preview scheduler: a fixed pool of worker threads ("loupe-preview-N")
// taking preview tasks from one queue kept in ascending priority order
// (0 = P0, the most urgent, to 4 = P4).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace loupewise::preview {

struct PreviewTask {
  std::string asset_id;
  std::string absolute_path;  // the catalogue's absolute_path text
  std::string media_type;     // "jpeg", "raw" or "other"
  std::uint8_t priority = 4;
};

// The level of a batch position: 0 → 0, 1..4 → 1, 5..24 → 2, later → 4.
std::uint8_t batch_priority(std::size_t position);

// The level prioritize uses for a requested number: 0..3 as is, else 4.
std::uint8_t requested_level(std::int32_t priority);

// Where a task of `priority` goes: after every more urgent task, before
// every less urgent one; among equals where a binary search ends (so a fresh
// batch of positions 0..6 is queued as 0, 2, 3, 4, 1, 6, 5).
std::size_t insertion_position(const std::deque<PreviewTask>& queue, std::uint8_t priority);

// Worker count for a number of logical processors: clamped to 2..8; 4 when
// the number is unknown (0).
unsigned worker_count_for(unsigned processors);

// The logical processors this process may run on (0 when unknown).
unsigned available_processors();

// Counts for a progress report, read under the scheduler's lock.
struct SchedulerCounts {
  std::uint64_t queued = 0;
  std::uint64_t active = 0;
  std::uint64_t completed = 0;
  std::uint64_t total = 0;
};

class PreviewScheduler {
 public:
  using Processor = std::function<void(const PreviewTask&)>;

  // A scheduler with `workers` threads running `process` on each task taken
  // (none for a scheduler that only queues, as tests use). Logs "Preview
  // scheduler started with {n} workers" when it has workers. Error: "Failed
  // to spawn preview worker".
  static std::expected<std::shared_ptr<PreviewScheduler>, std::string> start(unsigned workers, Processor process);

  PreviewScheduler(const PreviewScheduler&) = delete;
  PreviewScheduler& operator=(const PreviewScheduler&) = delete;
  ~PreviewScheduler();

  // Queues a batch in order by the insertion rule. With `reset` the queue is
  // emptied and completed and total restart from zero first (tasks being
  // processed still finish and count). Marks the pending count as not yet
  // known (all bits set) so the batch ends with one completion report.
  void enqueue(std::vector<PreviewTask> tasks, bool reset);

  // Moves a queued task to a more urgent level (to the very front for 0);
  // a task already as urgent is re-inserted at its level. Tasks not queued
  // are left alone. True when the task was queued.
  bool prioritize(const std::string& asset_id, std::int32_t priority);

  // Runs `report` with the counts and the previous pending marker while
  // holding the scheduler's lock; `pending_now` computes the new pending
  // count from the counts and is stored as the marker.
  void measure(const std::function<std::uint64_t(const SchedulerCounts&)>& pending_now,
               const std::function<void(const SchedulerCounts&, std::uint64_t pending, std::uint64_t previous)>& report);

  // The counts as they are now; the pending marker is left alone.
  SchedulerCounts counts() const;

  // The queued tasks in processing order.
  std::vector<PreviewTask> queued() const;

  // Clears the running flag, wakes idle workers and waits for each to finish
  // its current task. Safe to call more than once.
  void stop();

 private:
  PreviewScheduler() = default;
  void work(unsigned index);

  std::mutex slot_mutex_;  // held for a whole enqueue, prioritize or measure
  mutable std::mutex queue_mutex_;
  std::deque<PreviewTask> queue_;
  std::atomic<bool> running_{true};
  std::atomic<std::uint64_t> active_{0};
  std::atomic<std::uint64_t> completed_{0};
  std::atomic<std::uint64_t> total_{0};
  std::atomic<std::uint64_t> last_pending_{0};
  Processor process_;
  std::condition_variable queue_ready_;  // with queue_mutex_: a task queued, or the stop
  std::mutex stop_mutex_;
  std::vector<std::thread> workers_;
};

}  // namespace loupewise::preview
