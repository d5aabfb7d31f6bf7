#pragma once
#include <expected>
#include <string>
#include <string_view>

namespace loupewise::proofing {

// `text` without leading and trailing spaces, tabs and line breaks.
inline std::string trimmed(const std::string& text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// True when `text` is valid UTF-8 without NUL or other control characters.
bool clean_utf8(std::string_view text);

// A name people read (a file or project name) in Unicode NFC. Fails, with a
// message that names `field`, when `text` is not UTF-8 or holds characters
// that change how the rest reads without showing themselves: controls,
// format characters (bidirectional controls, zero-width characters and the
// rest of category Cf) and line or paragraph separators.
std::expected<std::string, std::string> readable_name(std::string_view text, std::string_view field);

}  // namespace loupewise::proofing
