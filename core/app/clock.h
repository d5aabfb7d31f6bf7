#pragma once
// Wall-clock helpers for catalogue timestamps and file names.
#include <cstdint>
#include <string>

namespace loupewise {

// Current Unix time in whole seconds; 0 when the clock is before 1970.
std::int64_t unix_seconds();

// "YYYY-MM-DDTHH:MM:SS" in UTC for the given Unix seconds.
std::string catalogue_timestamp(std::int64_t seconds);

// The catalogue timestamp of now.
std::string catalogue_now();

}  // namespace loupewise
