#pragma once
// How a service operation fails: a kind the HTTP layer turns into a status
// code, and the text the caller sees as `error`.
#include <expected>
#include <string>

namespace loupewise::proofing {

enum class Fault {
  bad_request,    // malformed or missing input
  unauthorized,   // no valid token, session or password
  forbidden,      // known, but not offered to this caller
  not_found,      // no such thing, or not the caller's
  conflict,       // the request clashes with the current state
  closed,         // the gallery has closed (its expiry passed)
  too_large,      // a body or file above its limit
  unsupported,    // a file that is not what the route accepts
  too_many,       // an attempt limit was reached
  busy,           // the service cannot take the request now; try again soon
  no_space,       // the storage is full
  internal,       // storage failed
};

struct Failure {
  Fault fault = Fault::internal;
  std::string message;
  int retry_after_seconds = 0;  // set with Fault::too_many and Fault::busy
};

template <class T>
using Result = std::expected<T, Failure>;

inline std::unexpected<Failure> fail(Fault fault, std::string message) {
  return std::unexpected(Failure{fault, std::move(message), 0});
}

// How a store's error text starts when the store cannot be reached now (a
// database that went away): a retry later may succeed.
inline constexpr std::string_view kStoreUnavailable = "[unavailable] ";

// A storage error: logged by the caller, answered as a generic failure, or
// as busy (503, retry in a second) when the store cannot be reached now.
inline std::unexpected<Failure> storage_failure(const std::string& detail) {
  if (detail.starts_with(kStoreUnavailable))
    return std::unexpected(Failure{Fault::busy, "The service is busy; try again in a moment", 1});
  return std::unexpected(Failure{Fault::internal, "Storage error: " + detail, 0});
}

}  // namespace loupewise::proofing
