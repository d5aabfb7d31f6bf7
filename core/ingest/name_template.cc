#include "ingest/name_template.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace loupewise::ingest {
namespace {

constexpr std::string_view kRefused = "\"*/:<>?\\|";

bool refused_char(char c) {
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7f || kRefused.find(c) != std::string_view::npos;
}

constexpr std::array<std::string_view, 13> kFolderTokens{"YYYY", "YY", "MM", "DD", "hh", "mm", "ss",
                                                         "YYYY-MM-DD", "YYYYMMDD", "hhmmss", "job",
                                                         "camera", "card"};
constexpr std::array<std::string_view, 3> kFileTokens{"name", "number", "seq"};

bool known(std::string_view token, bool file_name) {
  for (auto t : kFolderTokens)
    if (t == token) return true;
  if (file_name)
    for (auto t : kFileTokens)
      if (t == token) return true;
  return false;
}

std::string padded(long value, int width) {
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

std::string trailing_digits(std::string_view stem) {
  std::size_t start = stem.size();
  while (start > 0 && stem[start - 1] >= '0' && stem[start - 1] <= '9') --start;
  return std::string(stem.substr(start));
}

std::string token_value(std::string_view token, const NameFields& f) {
  const CaptureTime& t = f.time;
  if (token == "YYYY") return padded(t.year, 4);
  if (token == "YY") return padded(t.year % 100, 2);
  if (token == "MM") return padded(t.month, 2);
  if (token == "DD") return padded(t.day, 2);
  if (token == "hh") return padded(t.hour, 2);
  if (token == "mm") return padded(t.minute, 2);
  if (token == "ss") return padded(t.second, 2);
  if (token == "YYYY-MM-DD") return padded(t.year, 4) + "-" + padded(t.month, 2) + "-" + padded(t.day, 2);
  if (token == "YYYYMMDD") return padded(t.year, 4) + padded(t.month, 2) + padded(t.day, 2);
  if (token == "hhmmss") return padded(t.hour, 2) + padded(t.minute, 2) + padded(t.second, 2);
  if (token == "job") return clean_component(f.job);
  if (token == "camera") return clean_component(f.camera);
  if (token == "card") return clean_component(f.card);
  if (token == "name") return clean_component(f.stem);
  if (token == "number") return trailing_digits(f.stem);
  if (token == "seq") return padded(static_cast<long>(f.sequence), f.sequence_width);
  return {};
}

// Trailing blanks and dots of each component go (exFAT and Windows drop
// them, so two names would meet); an empty component becomes "_".
std::string tidy_components(const std::string& path, bool file_name) {
  std::string out, part;
  auto flush = [&] {
    while (!part.empty() && (part.back() == ' ' || part.back() == '.')) part.pop_back();
    while (!part.empty() && part.front() == ' ') part.erase(0, 1);
    if (part.empty() && !file_name) part = "_";
    if (!out.empty()) out += '/';
    out += part;
    part.clear();
  };
  for (char c : path) {
    if (c == '/') flush();
    else part += c;
  }
  flush();
  return out;
}

}  // namespace

std::optional<CaptureTime> parse_capture_time(std::string_view text) {
  if (text.size() < 19) return std::nullopt;
  CaptureTime t;
  char sep = 0;
  std::string s(text.substr(0, 19));
  if (std::sscanf(s.c_str(), "%4d-%2d-%2d%c%2d:%2d:%2d", &t.year, &t.month, &t.day, &sep, &t.hour, &t.minute,
                  &t.second) != 7)
    return std::nullopt;
  if ((sep != ' ' && sep != 'T') || t.year < 1 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31 ||
      t.hour > 23 || t.minute > 59 || t.second > 60)
    return std::nullopt;
  return t;
}

CaptureTime capture_time_from_seconds(std::int64_t seconds) {
  std::time_t when = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&when, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::string capture_time_text(const CaptureTime& t) {
  return padded(t.year, 4) + "-" + padded(t.month, 2) + "-" + padded(t.day, 2) + "T" + padded(t.hour, 2) + ":" +
         padded(t.minute, 2) + ":" + padded(t.second, 2);
}

std::expected<void, std::string> check_template(std::string_view tmpl, bool file_name) {
  const std::string which = file_name ? "file-name template" : "folder template";
  if (tmpl.empty()) return std::unexpected("The " + which + " is empty");
  if (tmpl.front() == '/') return std::unexpected("The " + which + " must be a relative path");
  if (file_name && tmpl.find('/') != std::string_view::npos)
    return std::unexpected("The file-name template must not hold '/'");
  std::string literal_component;
  bool component_has_token = false;
  auto end_component = [&]() -> std::expected<void, std::string> {
    if (literal_component == "." || literal_component == "..")
      if (!component_has_token) return std::unexpected("The " + which + " must not hold \".\" or \"..\"");
    if (literal_component.empty() && !component_has_token)
      return std::unexpected("The " + which + " has an empty folder name");
    literal_component.clear();
    component_has_token = false;
    return {};
  };
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    char c = tmpl[i];
    if (c == '{') {
      std::size_t close = tmpl.find('}', i);
      if (close == std::string_view::npos) return std::unexpected("Unclosed { in the " + which);
      std::string_view token = tmpl.substr(i + 1, close - i - 1);
      if (!known(token, file_name))
        return std::unexpected("Unknown token {" + std::string(token) + "} in the " + which);
      component_has_token = true;
      i = close;
    } else if (c == '}') {
      return std::unexpected("Unopened } in the " + which);
    } else if (c == '/') {
      if (auto ok = end_component(); !ok) return ok;
    } else if (refused_char(c)) {
      return std::unexpected("The " + which + " holds a character some drives refuse: '" + std::string(1, c) +
                             "' (not allowed: \" * : < > ? \\ |)");
    } else {
      literal_component += c;
    }
  }
  return end_component();
}

namespace {

std::string fill(std::string_view tmpl, const NameFields& fields) {
  std::string out;
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    if (tmpl[i] != '{') {
      out += tmpl[i];
      continue;
    }
    std::size_t close = tmpl.find('}', i);
    if (close == std::string_view::npos) break;
    out += token_value(tmpl.substr(i + 1, close - i - 1), fields);
    i = close;
  }
  return out;
}

}  // namespace

std::string expand_folder(std::string_view tmpl, const NameFields& fields) {
  return tidy_components(fill(tmpl, fields), false);
}

std::string expand_file_stem(std::string_view tmpl, const NameFields& fields) {
  std::string stem = tidy_components(fill(tmpl, fields), true);
  return stem.empty() ? clean_component(fields.stem) : stem;
}

std::string clean_component(std::string_view value) {
  std::string out;
  for (char c : value) out += refused_char(c) ? '_' : c;
  while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
  while (!out.empty() && out.front() == ' ') out.erase(0, 1);
  if (out == "." || out == "..") return "_";
  return out;
}

std::optional<std::string> refused_name(std::string_view rel) {
  std::size_t pos = 0;
  while (pos <= rel.size()) {
    std::size_t end = rel.find('/', pos);
    if (end == std::string_view::npos) end = rel.size();
    std::string_view part = rel.substr(pos, end - pos);
    if (part.empty() || part == "." || part == "..") return "The name has an empty, \".\" or \"..\" part";
    if (part.size() > 255)
      return "The name \"" + std::string(part.substr(0, 40)) + "…\" is longer than 255 bytes, which drives refuse";
    for (char c : part)
      if (refused_char(c)) return "The name \"" + std::string(part) + "\" holds a character some drives refuse";
    pos = end + 1;
  }
  return std::nullopt;
}

}  // namespace loupewise::ingest
