#include "app/paths.h"

#include <cstdlib>

namespace loupewise {

std::filesystem::path default_app_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::filesystem::path(home && *home ? home : "/") / ".local" / "share";
  }
  return base / "com.loupewise.app";
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  const std::size_t n = bytes.size();
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  auto cont = [&](std::size_t k) { return k < n && (byte(k) & 0xC0) == 0x80; };
  while (i < n) {
    unsigned char c = byte(i);
    std::size_t len = 0;
    if (c < 0x80) {
      len = 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = cont(i + 1) ? 2 : 0;
    } else if (c >= 0xE0 && c <= 0xEF) {
      // Overlong forms and surrogates are invalid.
      bool second_ok = i + 1 < n && (c == 0xE0   ? byte(i + 1) >= 0xA0 && byte(i + 1) <= 0xBF
                                     : c == 0xED ? byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F
                                                 : cont(i + 1));
      if (second_ok) len = cont(i + 2) ? 3 : 0;
      if (!second_ok || !len) {
        out += "\xEF\xBF\xBD";
        i += second_ok ? 2 : 1;
        continue;
      }
    } else if (c >= 0xF0 && c <= 0xF4) {
      bool second_ok = i + 1 < n && (c == 0xF0   ? byte(i + 1) >= 0x90 && byte(i + 1) <= 0xBF
                                     : c == 0xF4 ? byte(i + 1) >= 0x80 && byte(i + 1) <= 0x8F
                                                 : cont(i + 1));
      if (second_ok && cont(i + 2) && cont(i + 3)) {
        len = 4;
      } else {
        // One replacement character for the longest valid prefix.
        std::size_t skip = 1;
        if (second_ok) skip = cont(i + 2) ? 3 : 2;
        out += "\xEF\xBF\xBD";
        i += skip;
        continue;
      }
    }
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      i += 1;
      continue;
    }
    out.append(bytes.substr(i, len));
    i += len;
  }
  return out;
}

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

std::string path_to_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

}  // namespace loupewise
