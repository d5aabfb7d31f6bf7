#include "library/path_text.h"

#include <algorithm>

#include "app/paths.h"

namespace loupewise {

std::string normalize_path_text(std::string_view text) {
  std::string out(text);
  std::ranges::replace(out, '\\', '/');
  return out;
}

std::string catalogue_path_text(const std::filesystem::path& path) { return normalize_path_text(path_to_text(path)); }

std::optional<std::string_view> last_component(std::string_view text) {
  // "." components in the middle or at the end name the same directory.
  for (;;) {
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    if (text.ends_with("/.")) {
      text.remove_suffix(2);
      continue;
    }
    break;
  }
  auto slash = text.rfind('/');
  std::string_view last = slash == std::string_view::npos ? text : text.substr(slash + 1);
  if (last.empty() || last == ".." || last == ".") return std::nullopt;
  // "D:" alone is a drive, not a name.
  if (slash == std::string_view::npos && last.size() == 2 && last[1] == ':') return std::nullopt;
  return last;
}

FileNameParts split_file_name(std::string_view name) {
  if (name == "..") return {name, std::nullopt};
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, std::nullopt};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace loupewise
