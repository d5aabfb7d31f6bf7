#pragma once
// Slows down password guessing on one account, wherever the guesses come
// from: after a few failures each further attempt must wait a delay that
// doubles with every failure, up to a cap, and a success clears it. The
// wait never grows while the account is not tried, so nobody can lock the
// holder out for longer than the cap. Kept in the record store by e-mail
// (hashed; known or not, so a known address is not told apart by its
// answers), so every service process applies the same delay.
#include <cstdint>
#include <string>

#include "service/records.h"

namespace loupewise::proofing {

struct SignInDelays {
  int free_failures = 5;
  std::int64_t first_delay_ms = 1000;
  std::int64_t max_delay_ms = 15LL * 60 * 1000;
};

class SignInThrottle {
 public:
  SignInThrottle(RecordStore& records, SignInDelays delays) : records_(records), delays_(delays) {}

  // 0 when `account` may be tried at `now`; otherwise the seconds to wait.
  Stored<int> seconds_to_wait(const std::string& account, std::int64_t now);

  // Records a failed attempt on `account` at `now`.
  Stored<void> record_failure(const std::string& account, std::int64_t now);

  // Forgets the failures of `account` after a successful sign-in.
  Stored<void> record_success(const std::string& account);

 private:
  std::int64_t delay_after(int failures) const;

  RecordStore& records_;
  const SignInDelays delays_;
};

}  // namespace loupewise::proofing
