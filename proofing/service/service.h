#pragma once
// What every service operation works with: the two stores, the settings, the
// clock and the attempt limiters (kept in the records, so that every process
// serving the same records agrees). Built once by `serve` (or a test) and
// shared by all request threads.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "service/attempt_limiter.h"
#include "service/blobs.h"
#include "service/crypto.h"
#include "service/records.h"
#include "service/sign_in_throttle.h"

namespace loupewise::proofing {

// Milliseconds since 1970; tests pass a clock they can move.
using Clock = std::function<std::int64_t()>;

// The wall clock in milliseconds since 1970.
std::int64_t system_now_ms();

// Mail to the photographer when a client submits a selection; none unless
// the service was given a mail server.
struct MailNotices {
  bool enabled = false;
  std::string public_url;  // what the gallery link in the message starts with
};

struct Settings {
  PasswordCost password_cost;
  std::int64_t access_token_ms = 15LL * 60 * 1000;
  std::int64_t refresh_token_ms = 30LL * 24 * 60 * 60 * 1000;
  std::int64_t client_session_ms = 30LL * 24 * 60 * 60 * 1000;
  std::size_t max_photo_bytes = 4u * 1024 * 1024;
  std::int64_t max_photos_per_project = 5000;
  std::int64_t max_selection_limit = 100000;
  int code_attempts = 10;                              // per project and client address
  int code_attempts_per_project = 100;                 // per project from all addresses
  std::int64_t code_attempt_window_ms = 15LL * 60 * 1000;
  int unlocks_per_source = 20;                         // sessions opened per project and address, in the window
  int client_sessions_per_source = 20;                 // live sessions kept per project and address
  int sign_ins_per_source = 10;                        // per address, in the window below
  std::int64_t sign_in_window_ms = 60LL * 1000;
  SignInDelays sign_in_delays;                         // per account, from all addresses
  MailNotices notices;
};

struct Service {
  // Prepares the dummy password hash that unknown e-mails are checked
  // against, so they take as long as a wrong password, and reads the key
  // media URLs are signed with (made on first use).
  Service(RecordStore& records, BlobStore& blobs, Settings settings, Clock clock = system_now_ms);

  RecordStore& records;
  BlobStore& blobs;
  const Settings settings;
  const Clock clock;
  AttemptLimiter code_attempts;
  AttemptLimiter sign_in_attempts;  // every sign-in, by client address
  SignInThrottle sign_in_delays;    // failed sign-ins, by e-mail
  std::string dummy_password_hash;
  std::string media_key;  // signs media URLs (media_access.h); kept in the records

  std::int64_t now() const { return clock(); }
};

}  // namespace loupewise::proofing
