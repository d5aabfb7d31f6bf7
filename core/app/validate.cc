/*
 * Checks file names and themes against fixed rules, giving an empty result on success and a
 * message on failure. A file name is tested for emptiness, then length, then pattern, so one that
 * is both too long and badly spelled is reported as too long.
 */
#include "app/validate.h"

#include <regex>

namespace loupewise {
namespace {

// Counts Unicode characters of UTF-8 text: every byte that does not continue
// a sequence starts a character.
std::size_t count_chars(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

const std::regex& filename_pattern() {
  // Compiled at the first call and kept, as building a regex costs far more than matching a short
  // name.
  static const std::regex pattern("^[a-zA-Z0-9_-]+(\\.[a-zA-Z0-9]+)?$");
  return pattern;
}

}  // namespace

std::expected<void, std::string> validate_filename(std::string_view name) {
  if (name.empty()) return std::unexpected("Filename cannot be empty");
  if (count_chars(name) > 100) return std::unexpected("Filename too long (max 100 characters)");
  if (!std::regex_match(name.begin(), name.end(), filename_pattern()))
    return std::unexpected("Invalid filename: only alphanumeric characters, dashes, underscores, and dots allowed");
  return {};
}

std::expected<void, std::string> validate_theme(std::string_view theme) {
  if (theme == "light" || theme == "dark" || theme == "system") return {};
  return std::unexpected("Invalid theme: must be 'light', 'dark', or 'system'");
}

}  // namespace loupewise
