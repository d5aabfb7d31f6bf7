#pragma once
// Shared validation rules.
#include <expected>
#include <string>
#include <string_view>

namespace loupewise {

// The file-name rule of the emergency-data files: not empty, at most 100
// Unicode characters, letters, digits, dashes and underscores with at most
// one dot followed by a letters-and-digits extension. Fails with the message
// of the first rule broken.
std::expected<void, std::string> validate_filename(std::string_view name);

// A theme is "light", "dark" or "system"; otherwise
// "Invalid theme: must be 'light', 'dark', or 'system'".
std::expected<void, std::string> validate_theme(std::string_view theme);

}  // namespace loupewise
