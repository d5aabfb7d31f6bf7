#include "app/latest_first_pool.h"

#include <sys/resource.h>
#include <unistd.h>

namespace loupewise {

LatestFirstPool::LatestFirstPool(unsigned threads, int niceness) {
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this, niceness] { work(niceness); });
}

LatestFirstPool::~LatestFirstPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  ready_.notify_all();
  for (auto& t : threads_) t.join();
}

void LatestFirstPool::submit(std::function<void()> job, Cancelled cancelled) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    jobs_.push_front({std::move(job), std::move(cancelled)});
  }
  ready_.notify_one();
}

void LatestFirstPool::work(int niceness) {
  // On Linux a nice level belongs to the thread: this one alone is lowered.
  if (niceness > 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), ::getpriority(PRIO_PROCESS, 0) + niceness);
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    if (job.cancelled && job.cancelled->load()) continue;
    job.run();
  }
}

}  // namespace loupewise
