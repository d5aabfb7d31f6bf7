/*
 * Reads version texts strictly and puts the results in order. parse_version cuts the text into
 * views and has each part checked, so one bad part makes the whole version unreadable.
 * compare_versions then goes from the major number down to the pre-release parts and stops at the
 * first difference.
 */
#include "updater/update_version.h"

#include <algorithm>
#include <charconv>

namespace loupewise::shell {
namespace {

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "0" is a number but "01" is not. A value past the range of the type, such as
// 18446744073709551616, gives none instead of wrapping round.
std::optional<unsigned long long> number(std::string_view text) {
  if (!all_digits(text) || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Empty parts are kept: "1..2" gives "1", "" and "2", and the callers' checks then refuse the
// empty one. The parts point into the caller's text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

bool identifier(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// Digits are compared by length and then as text, so a long number cannot overflow: "9" comes
// before "10" because it is shorter.
int compare_pre_release_part(const std::string& a, const std::string& b) {
  const bool a_number = all_digits(a), b_number = all_digits(b);
  if (a_number && b_number) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
  }
  if (a_number != b_number) return a_number ? -1 : 1;  // numbers come first
  return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  if (text.starts_with('v') || text.starts_with('V')) text.remove_prefix(1);
  // Build data is cut off before the dash is looked for, because it may hold one itself:
  // "1.2.3+a-b" has no pre-release.
  text = text.substr(0, text.find('+'));
  const size_t dash = text.find('-');
  const std::string_view core = text.substr(0, dash);
  const auto numbers = split(core, '.');
  if (numbers.size() != 3) return std::nullopt;
  Version version;
  unsigned long long* fields[] = {&version.major, &version.minor, &version.patch};
  for (size_t i = 0; i < 3; ++i) {
    const auto value = number(numbers[i]);
    if (!value) return std::nullopt;
    *fields[i] = *value;
  }
  if (dash != std::string_view::npos) {
    for (std::string_view part : split(text.substr(dash + 1), '.')) {
      if (!identifier(part)) return std::nullopt;
      version.pre_release.emplace_back(part);
    }
  }
  return version;
}

int compare_versions(const Version& a, const Version& b) {
  for (auto [x, y] : {std::pair{a.major, b.major}, std::pair{a.minor, b.minor}, std::pair{a.patch, b.patch}})
    if (x != y) return x < y ? -1 : 1;
  // Two releases are equal here; otherwise the one without a pre-release is newer, so "1.0.0-rc.1"
  // against "1.0.0" gives -1.
  if (a.pre_release.empty() || b.pre_release.empty())
    return a.pre_release.empty() == b.pre_release.empty() ? 0 : a.pre_release.empty() ? 1 : -1;
  const size_t common = std::min(a.pre_release.size(), b.pre_release.size());
  for (size_t i = 0; i < common; ++i)
    if (int order = compare_pre_release_part(a.pre_release[i], b.pre_release[i]); order != 0) return order;
  if (a.pre_release.size() == b.pre_release.size()) return 0;
  // When the shared parts are equal, the shorter list is older: "alpha" comes before "alpha.1".
  return a.pre_release.size() < b.pre_release.size() ? -1 : 1;
}

}  // namespace loupewise::shell
