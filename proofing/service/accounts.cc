#include "service/accounts.h"

#include "app/ids.h"
#include "service/hash_slot.h"
#include "service/text.h"
#include "app/logging.h"

namespace loupewise::proofing {
namespace {

constexpr std::string_view kLog = "loupewise_proofing::accounts";
constexpr std::string_view kWrongSignIn = "Wrong e-mail or password";
constexpr std::string_view kTooManySignIns = "Too many sign-in attempts; try again later";
constexpr std::string_view kBusy = "The service is busy; try again in a moment";

std::string ascii_lower(std::string text) {
  for (auto& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Counts a wrong password against the account and tells the log, so its
// holder sees that someone tries it.
void note_failure(Service& service, const UserRecord& user, std::int64_t now) {
  auto failures = service.records.record_failed_sign_in(user.id, now);
  if (!failures) return log::error(kLog, "Cannot count a failed sign-in: " + failures.error());
  log::warn(kLog, "Failed sign-in for " + user.email + ": " + std::to_string(*failures) +
                      " since the last successful sign-in");
}

bool plausible_email(const std::string& email) {
  if (email.size() < 3 || email.size() > 254) return false;
  auto at = email.find('@');
  if (at == std::string::npos || at == 0 || at == email.size() - 1 || email.find('@', at + 1) != std::string::npos)
    return false;
  for (unsigned char c : email)
    if (c <= ' ' || c == 0x7f) return false;
  return true;
}

Result<void> check_password(const std::string& password) {
  if (password.size() < 8) return fail(Fault::bad_request, "The password must have at least 8 characters");
  if (password.size() > 1024) return fail(Fault::bad_request, "The password is too long");
  return {};
}

Result<TokenPair> new_pair(const Service& service) {
  auto now = service.now();
  return TokenPair{random_token(), now + service.settings.access_token_ms, random_token()};
}

}  // namespace

Result<void> add_user(Service& service, const std::string& email_text, const std::string& password) {
  auto email = trimmed(email_text);
  if (!plausible_email(email)) return fail(Fault::bad_request, "Not an e-mail address: " + email);
  if (auto ok = check_password(password); !ok) return ok;
  auto hash = hash_password(password, service.settings.password_cost);
  if (!hash) return fail(Fault::internal, hash.error());
  auto added = service.records.add_user(UserRecord{new_uuid_v4(), email, *hash});
  if (!added) return storage_failure(added.error());
  if (!*added) return fail(Fault::conflict, "A user with this e-mail already exists");
  return {};
}

Result<void> set_password(Service& service, const std::string& email, const std::string& password) {
  if (auto ok = check_password(password); !ok) return ok;
  auto user = service.records.find_user_by_email(trimmed(email));
  if (!user) return storage_failure(user.error());
  if (!*user) return fail(Fault::not_found, "No such user");
  auto hash = hash_password(password, service.settings.password_cost);
  if (!hash) return fail(Fault::internal, hash.error());
  auto set = service.records.set_password_hash((*user)->id, *hash);
  if (!set) return storage_failure(set.error());
  return {};
}

Result<void> remove_user(Service& service, const std::string& email) {
  auto keys = service.records.remove_user(trimmed(email));
  if (!keys) return storage_failure(keys.error());
  if (!*keys) return fail(Fault::not_found, "No such user");
  for (const auto& key : **keys)
    if (auto removed = service.blobs.remove(key); !removed)
      log::warn(kLog, "A photo file of the removed user stays: " + removed.error());
  return {};
}

Result<TokenPair> sign_in(Service& service, const std::string& email_text, const std::string& password,
                          const std::string& client_address) {
  const auto& limits = service.settings;
  auto now = service.now();
  auto email = trimmed(email_text);
  auto account = ascii_lower(email);
  auto wait = service.sign_in_attempts.seconds_blocked(client_address, limits.sign_ins_per_source, now);
  if (wait && *wait == 0) {
    if (auto recorded = service.sign_in_attempts.record(client_address, now); !recorded)
      return storage_failure(recorded.error());
    wait = service.sign_in_delays.seconds_to_wait(account, now);
  }
  if (!wait) return storage_failure(wait.error());
  if (*wait > 0) return std::unexpected(Failure{Fault::too_many, std::string(kTooManySignIns), *wait});

  auto user = service.records.find_user_by_email(email);
  if (!user) return storage_failure(user.error());
  // An unknown e-mail is checked against a dummy hash so it costs the same.
  const std::string& hash = *user ? (*user)->password_hash : service.dummy_password_hash;
  // A place among every process's checks first, then one at this process's gate.
  auto slot = take_hash_slot(service);
  auto matches = slot ? try_verify_password(hash, password) : std::nullopt;
  slot.reset();
  if (!matches) return std::unexpected(Failure{Fault::busy, std::string(kBusy), 1});
  if (!*user || !*matches) {
    if (auto recorded = service.sign_in_delays.record_failure(account, now); !recorded)
      return storage_failure(recorded.error());
    if (*user) note_failure(service, **user, now);
    return fail(Fault::unauthorized, std::string(kWrongSignIn));
  }
  if (auto cleared = service.sign_in_delays.record_success(account); !cleared) return storage_failure(cleared.error());
  auto pair = new_pair(service);
  auto added = service.records.add_sign_in(new_uuid_v4(), (*user)->id, token_hash(pair->access_token),
                                           pair->expires_at, token_hash(pair->refresh_token),
                                           now + service.settings.refresh_token_ms, now);
  if (!added) return storage_failure(added.error());
  return pair;
}

Result<std::vector<UserSummary>> list_users(Service& service) {
  auto users = service.records.list_users();
  if (!users) return storage_failure(users.error());
  return std::move(*users);
}

Result<TokenPair> refresh_sign_in(Service& service, const std::string& refresh_token) {
  if (refresh_token.empty()) return fail(Fault::bad_request, "refreshToken is required");
  auto pair = new_pair(service);
  auto now = service.now();
  auto rotation = service.records.rotate_refresh_token(token_hash(refresh_token), token_hash(pair->access_token),
                                                       pair->expires_at, token_hash(pair->refresh_token),
                                                       now + service.settings.refresh_token_ms, now);
  if (!rotation) return storage_failure(rotation.error());
  switch (rotation->outcome) {
    case RefreshOutcome::rotated: return pair;
    case RefreshOutcome::unknown: return fail(Fault::unauthorized, "Invalid refresh token");
    case RefreshOutcome::expired: return fail(Fault::unauthorized, "Refresh token expired");
    case RefreshOutcome::reused:
      log::warn(kLog, "A refresh token was used twice; its sign-in has been ended");
      return fail(Fault::unauthorized, "Refresh token already used; signed out");
  }
  return fail(Fault::internal, "unexpected refresh outcome");
}

Result<Caller> authenticate(Service& service, const std::string& access_token) {
  if (access_token.empty()) return fail(Fault::unauthorized, "Not signed in");
  auto found = service.records.find_access_token(token_hash(access_token));
  if (!found) return storage_failure(found.error());
  if (!*found) return fail(Fault::unauthorized, "Invalid access token");
  if ((*found)->expires_at <= service.now()) return fail(Fault::unauthorized, "Access token expired");
  return Caller{(*found)->user_id, (*found)->sign_in_id};
}

Result<void> sign_out(Service& service, const Caller& caller) {
  auto ended = service.records.end_sign_in(caller.sign_in_id);
  if (!ended) return storage_failure(ended.error());
  return {};
}

}  // namespace loupewise::proofing
