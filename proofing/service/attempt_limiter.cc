#include "service/attempt_limiter.h"

namespace loupewise::proofing {

void AttemptLimiter::forget_old(std::deque<std::int64_t>& times, std::int64_t now) const {
  while (!times.empty() && times.front() <= now - window_ms_) times.pop_front();
}

int AttemptLimiter::seconds_blocked(const std::string& key, int limit, std::int64_t now) {
  std::lock_guard lock(mutex_);
  auto it = failures_.find(key);
  if (it == failures_.end()) return 0;
  forget_old(it->second, now);
  if (it->second.empty()) {
    failures_.erase(it);
    return 0;
  }
  if (static_cast<int>(it->second.size()) < limit) return 0;
  std::int64_t wait_ms = it->second.front() + window_ms_ - now;
  return static_cast<int>((wait_ms + 999) / 1000);
}

void AttemptLimiter::record(const std::string& key, std::int64_t now) {
  std::lock_guard lock(mutex_);
  // Keys of addresses that stopped trying are dropped once the map grows.
  if (failures_.size() > 10000) {
    for (auto it = failures_.begin(); it != failures_.end();) {
      forget_old(it->second, now);
      it = it->second.empty() ? failures_.erase(it) : std::next(it);
    }
  }
  auto& times = failures_[key];
  forget_old(times, now);
  times.push_back(now);
}

}  // namespace loupewise::proofing
