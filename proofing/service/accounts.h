#pragma once
// Photographers' accounts and their desktop sign-ins. A sign-in holds a
// short-lived access token and a refresh token that is exchanged for a new
// pair on every use; showing an already exchanged refresh token ends the
// whole sign-in, since only a copy of it can be shown twice.
#include <cstdint>
#include <string>
#include <vector>

#include "service/outcome.h"
#include "service/service.h"

namespace loupewise::proofing {

// Creates a user; the e-mail must look like one and be free, the password
// must have at least 8 characters.
Result<void> add_user(Service& service, const std::string& email, const std::string& password);

// Replaces a user's password and ends all their sign-ins.
Result<void> set_password(Service& service, const std::string& email, const std::string& password);

// Removes a user with all their projects and photo files.
Result<void> remove_user(Service& service, const std::string& email);

struct TokenPair {
  std::string access_token;
  std::int64_t expires_at = 0;  // of the access token, ms since 1970
  std::string refresh_token;
};

// Signs in with e-mail and password. An unknown e-mail and a wrong password
// fail alike, after the same password work. Past the attempts allowed from
// `client_address` or the delay that failures put on the e-mail, it fails
// with too_many and the seconds to wait, before any password work; when
// too many checks already wait for the password gate, with busy. A wrong
// password of a user is counted on the user and logged as a warning.
Result<TokenPair> sign_in(Service& service, const std::string& email, const std::string& password,
                          const std::string& client_address);

// Every user with what their sign-ins show: the last one, and the failures since.
Result<std::vector<UserSummary>> list_users(Service& service);

// Exchanges a refresh token for a new pair.
Result<TokenPair> refresh_sign_in(Service& service, const std::string& refresh_token);

// Who a valid access token belongs to.
struct Caller {
  std::string user_id;
  std::string sign_in_id;
};

// The caller of an access token; fails unauthorized when it is unknown or
// expired (the two say so differently).
Result<Caller> authenticate(Service& service, const std::string& access_token);

// Ends the caller's sign-in.
Result<void> sign_out(Service& service, const Caller& caller);

}  // namespace loupewise::proofing
