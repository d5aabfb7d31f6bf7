#include "service/work_gate.h"

#include <algorithm>

namespace loupewise::proofing {

WorkGate::WorkGate(int limit, int max_waiting) : limit_(std::max(1, limit)), max_waiting_(std::max(0, max_waiting)) {}

bool WorkGate::enter(bool always) {
  std::unique_lock lock(mutex_);
  if (inside_ >= limit_) {
    if (!always && waiting_ >= max_waiting_) return false;
    ++waiting_;
    freed_.wait(lock, [&] { return inside_ < limit_; });
    --waiting_;
  }
  ++inside_;
  peak_ = std::max(peak_, inside_);
  return true;
}

void WorkGate::leave() {
  {
    std::lock_guard lock(mutex_);
    --inside_;
  }
  freed_.notify_one();
}

int WorkGate::peak() const {
  std::lock_guard lock(mutex_);
  return peak_;
}

int WorkGate::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

}  // namespace loupewise::proofing
