#include "service/attempt_limiter.h"

#include "service/crypto.h"

namespace loupewise::proofing {

std::string AttemptLimiter::stored_key(const std::string& key) const { return token_hash(kind_ + "\n" + key); }

Stored<int> AttemptLimiter::seconds_blocked(const std::string& key, int limit, std::int64_t now) {
  auto window = records_.attempts_since(stored_key(key), now - window_ms_);
  if (!window) return std::unexpected(window.error());
  if (window->count < limit) return 0;
  const std::int64_t wait_ms = window->oldest_at + window_ms_ - now;
  return wait_ms > 0 ? static_cast<int>((wait_ms + 999) / 1000) : 1;
}

Stored<void> AttemptLimiter::record(const std::string& key, std::int64_t now) {
  return records_.record_attempt(stored_key(key), now);
}

}  // namespace loupewise::proofing
