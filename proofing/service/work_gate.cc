#include "service/work_gate.h"

#include <algorithm>

namespace loupewise::proofing {

WorkGate::WorkGate(int limit) : limit_(std::max(1, limit)) {}

void WorkGate::enter() {
  std::unique_lock lock(mutex_);
  freed_.wait(lock, [&] { return inside_ < limit_; });
  ++inside_;
  peak_ = std::max(peak_, inside_);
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

}  // namespace loupewise::proofing
