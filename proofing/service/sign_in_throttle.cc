#include "service/sign_in_throttle.h"

#include <algorithm>

#include "service/crypto.h"

namespace loupewise::proofing {
namespace {

std::string stored_account(const std::string& account) { return token_hash("account\n" + account); }

}  // namespace

std::int64_t SignInThrottle::delay_after(int failures) const {
  if (failures < delays_.free_failures) return 0;
  const int doublings = std::min(failures - delays_.free_failures, 40);
  return std::min(delays_.first_delay_ms << doublings, delays_.max_delay_ms);
}

Stored<int> SignInThrottle::seconds_to_wait(const std::string& account, std::int64_t now) {
  auto failures = records_.account_failures(stored_account(account));
  if (!failures) return std::unexpected(failures.error());
  if (!*failures) return 0;
  const std::int64_t wait_ms = (*failures)->last_at + delay_after((*failures)->count) - now;
  return wait_ms > 0 ? static_cast<int>((wait_ms + 999) / 1000) : 0;
}

Stored<void> SignInThrottle::record_failure(const std::string& account, std::int64_t now) {
  auto recorded = records_.record_account_failure(stored_account(account), now);
  if (!recorded) return std::unexpected(recorded.error());
  return {};
}

Stored<void> SignInThrottle::record_success(const std::string& account) {
  return records_.clear_account_failures(stored_account(account));
}

}  // namespace loupewise::proofing
