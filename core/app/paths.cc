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

std::string path_to_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

}  // namespace loupewise
