#include "cards/mount_table.h"

#include <algorithm>
#include <sstream>

namespace loupewise::shell {

namespace {

// "\040" and friends: the table writes space, tab, newline and backslash as
// a backslash and three octal digits.
std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size() &&
        std::all_of(text.begin() + i + 1, text.begin() + i + 4, [](char c) { return c >= '0' && c <= '7'; })) {
      out.push_back(static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 + (text[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

bool strictly_below(const std::string& path, const std::string& root) {
  std::string prefix = root;
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  if (prefix == "/") return path.size() > 1 && path.front() == '/';
  return path.size() > prefix.size() + 1 && path.compare(0, prefix.size(), prefix) == 0 && path[prefix.size()] == '/';
}

std::string last_part(const std::string& path) {
  const auto cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace

std::vector<std::string> default_media_roots() { return {"/media", "/run/media", "/mnt"}; }

std::vector<MountedVolume> media_mounts(std::string_view mountinfo, const std::vector<std::string>& roots) {
  std::vector<MountedVolume> found;
  std::istringstream lines{std::string(mountinfo)};
  std::string line;
  while (std::getline(lines, line)) {
    // id parent major:minor root mount-point options [optional…] - type source super-options
    std::istringstream fields(line);
    std::vector<std::string> parts;
    for (std::string part; fields >> part;) parts.push_back(part);
    const auto dash = std::find(parts.begin(), parts.end(), "-");
    if (parts.size() < 5 || dash == parts.end() || dash - parts.begin() < 6 || parts.end() - dash < 3) continue;
    MountedVolume volume;
    volume.mount_point = unescaped(parts[4]);
    volume.fs_type = *(dash + 1);
    volume.source = unescaped(*(dash + 2));
    volume.label = last_part(volume.mount_point);
    if (!std::any_of(roots.begin(), roots.end(), [&](const std::string& root) { return strictly_below(volume.mount_point, root); }))
      continue;
    std::erase_if(found, [&](const MountedVolume& known) { return known.mount_point == volume.mount_point; });
    found.push_back(std::move(volume));
  }
  return found;
}

}  // namespace loupewise::shell
