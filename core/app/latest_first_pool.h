#pragma once
// A fixed set of background threads that run the latest submitted job
// first: work asked for what is on screen now goes before work asked for
// what was on screen a moment ago. A job whose asker gave up is dropped
// unrun. The threads run at a lower scheduling priority than the rest of
// the process, so they take only the processor time others leave.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace loupewise {

// Set by the asker when it no longer wants the job's result.
using Cancelled = std::shared_ptr<const std::atomic<bool>>;

class LatestFirstPool {
 public:
  // `threads` workers at `niceness` (added to the process's, Linux nice levels).
  explicit LatestFirstPool(unsigned threads, int niceness = 10);
  LatestFirstPool(const LatestFirstPool&) = delete;
  LatestFirstPool& operator=(const LatestFirstPool&) = delete;
  // Drops the jobs not started, waits for the running ones, joins the threads.
  ~LatestFirstPool();

  // Queues `job` ahead of every job waiting. When `cancelled` is set by the
  // time a worker takes the job, it is dropped without running.
  void submit(std::function<void()> job, Cancelled cancelled = nullptr);

 private:
  struct Job {
    std::function<void()> run;
    Cancelled cancelled;
  };
  void work(int niceness);

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Job> jobs_;  // latest first
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace loupewise
