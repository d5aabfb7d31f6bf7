#pragma once
// Counts attempts per key in a sliding time window (in memory).
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace loupewise::proofing {

class AttemptLimiter {
 public:
  explicit AttemptLimiter(std::int64_t window_ms) : window_ms_(window_ms) {}

  // 0 when `key` has had fewer than `limit` attempts in the window before
  // `now`; otherwise the seconds until the oldest of them leaves it.
  int seconds_blocked(const std::string& key, int limit, std::int64_t now);

  // Records one attempt of `key` at `now`.
  void record(const std::string& key, std::int64_t now);

 private:
  void forget_old(std::deque<std::int64_t>& times, std::int64_t now) const;

  std::int64_t window_ms_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<std::int64_t>> failures_;
};

}  // namespace loupewise::proofing
