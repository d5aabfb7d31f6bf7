#include "preview/capture_time.h"

#include <algorithm>
#include <cctype>

namespace loupewise::preview {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

int number(std::string_view text, std::size_t at, std::size_t len) {
  int n = 0;
  for (std::size_t i = at; i < at + len; ++i) n = n * 10 + (text[i] - '0');
  return n;
}

// The text without NULs and without blanks around it.
std::string trimmed(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '\0') out += c;
  const auto first = out.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::optional<std::string> capture_time_text(std::string_view date_time, std::string_view sub_seconds,
                                             std::string_view offset) {
  if (date_time.size() < 19) return std::nullopt;
  for (std::size_t i = 0; i < 19; ++i) {
    const char want = i == 4 || i == 7 ? ':' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '0';
    if (want == '0' ? !digit(date_time[i]) : date_time[i] != want) return std::nullopt;
  }
  const int month = number(date_time, 5, 2), day = number(date_time, 8, 2);
  const int hour = number(date_time, 11, 2), minute = number(date_time, 14, 2), second = number(date_time, 17, 2);
  if (number(date_time, 0, 4) == 0 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
      second > 60)
    return std::nullopt;
  std::string out(date_time.substr(0, 19));
  out[4] = out[7] = '-';
  out[10] = 'T';
  const std::string sub = trimmed(sub_seconds);
  if (!sub.empty() && std::ranges::all_of(sub, digit)) out += "." + sub;
  const std::string zone = trimmed(offset);
  if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && digit(zone[1]) && digit(zone[2]) && zone[3] == ':' &&
      digit(zone[4]) && digit(zone[5]) && number(zone, 1, 2) <= 14 && number(zone, 4, 2) <= 59)
    out += zone;
  return out;
}

std::optional<std::string> camera_body_text(std::string_view make, std::string_view model, std::string_view serial) {
  const std::string m = trimmed(make), n = trimmed(model), s = trimmed(serial);
  if (m.empty() && n.empty()) return std::nullopt;
  std::string body = n.starts_with(m) ? n : (m.empty() ? n : n.empty() ? m : m + " " + n);
  if (!s.empty()) body += " #" + s;
  return body;
}

}  // namespace loupewise::preview
