#pragma once
// Counts attempts per key in a sliding time window, in the record store, so
// every service process sees the same counts. Keys are stored hashed (they
// hold client addresses).
#include <cstdint>
#include <string>

#include "service/records.h"

namespace loupewise::proofing {

class AttemptLimiter {
 public:
  // `kind` keeps the keys of different limiters apart.
  AttemptLimiter(RecordStore& records, std::string kind, std::int64_t window_ms)
      : records_(records), kind_(std::move(kind)), window_ms_(window_ms) {}

  // 0 when `key` has had fewer than `limit` attempts in the window before
  // `now`; otherwise the seconds until the oldest of them leaves it.
  Stored<int> seconds_blocked(const std::string& key, int limit, std::int64_t now);

  // Records one attempt of `key` at `now`.
  Stored<void> record(const std::string& key, std::int64_t now);

 private:
  std::string stored_key(const std::string& key) const;

  RecordStore& records_;
  const std::string kind_;
  const std::int64_t window_ms_;
};

}  // namespace loupewise::proofing
