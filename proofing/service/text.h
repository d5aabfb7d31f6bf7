#pragma once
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

}  // namespace loupewise::proofing
