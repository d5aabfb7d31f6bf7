#include "service/sign_in_throttle.h"

#include <algorithm>

namespace loupewise::proofing {
namespace {

// Accounts not tried for this long are forgotten once the map grows past
// its bound, so guesses at many made-up e-mails cannot fill the memory.
constexpr std::size_t kRememberedAccounts = 100000;

}  // namespace

std::int64_t SignInThrottle::delay_after(int failures) const {
  if (failures < delays_.free_failures) return 0;
  const int doublings = std::min(failures - delays_.free_failures, 40);
  return std::min(delays_.first_delay_ms << doublings, delays_.max_delay_ms);
}

int SignInThrottle::seconds_to_wait(const std::string& account, std::int64_t now) {
  std::lock_guard lock(mutex_);
  auto it = failures_.find(account);
  if (it == failures_.end()) return 0;
  const std::int64_t wait_ms = it->second.last_at + delay_after(it->second.count) - now;
  return wait_ms > 0 ? static_cast<int>((wait_ms + 999) / 1000) : 0;
}

void SignInThrottle::record_failure(const std::string& account, std::int64_t now) {
  std::lock_guard lock(mutex_);
  if (failures_.size() >= kRememberedAccounts)
    std::erase_if(failures_, [&](const auto& entry) { return entry.second.last_at < now - delays_.max_delay_ms; });
  auto& failures = failures_[account];
  ++failures.count;
  failures.last_at = now;
}

void SignInThrottle::record_success(const std::string& account) {
  std::lock_guard lock(mutex_);
  failures_.erase(account);
}

}  // namespace loupewise::proofing
