/*
 * Finds the app data directory and handles file names that may not be valid UTF-8. One scanner,
 * utf8_sequence_at, decides where a sequence ends and whether it's valid; the lossy, checking and
 * escaping functions each step through the text by the length it returns, so they agree on what is
 * invalid. The name splitters work on views and copy nothing, so their results live only as long
 * as the text passed in.
 */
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
    // With HOME unset or empty the result is /.local/share/com.loupewise.app.
    base = std::filesystem::path(home && *home ? home : "/") / ".local" / "share";
  }
  return base / "com.loupewise.app";
}

namespace {

// The UTF-8 sequence that starts at bytes[i]: its length, and whether it is
// valid (no overlong forms, no surrogates, nothing above U+10FFFF). An
// invalid one spans the longest prefix that could have begun a valid
// sequence, at least one byte: what one replacement character stands for.
struct Utf8Sequence {
  std::size_t length;
  bool valid;
};

// Needs i < bytes.size(), since the first byte is read unchecked. The cont and in helpers do check
// the end, so a sequence cut off by the end of the text counts as invalid.
Utf8Sequence utf8_sequence_at(std::string_view bytes, std::size_t i) {
  const std::size_t n = bytes.size();
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  auto cont = [&](std::size_t k) { return k < n && (byte(k) & 0xC0) == 0x80; };
  auto in = [&](std::size_t k, unsigned lo, unsigned hi) { return k < n && byte(k) >= lo && byte(k) <= hi; };
  const unsigned char c = byte(i);
  if (c < 0x80) return {1, true};
  // C0 and C1 are left out because they could only start overlong forms; they fall through to the
  // last return.
  if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? Utf8Sequence{2, true} : Utf8Sequence{1, false};
  if (c >= 0xE0 && c <= 0xEF) {
    // After E0 a second byte below A0 would be overlong, and after ED one above 9F would be a
    // surrogate. ED A0 80 thus fails at its second byte with length 1, and A0 and 80 then fail
    // singly: three invalid sequences.
    const bool second_ok = c == 0xE0 ? in(i + 1, 0xA0, 0xBF) : c == 0xED ? in(i + 1, 0x80, 0x9F) : cont(i + 1);
    if (!second_ok) return {1, false};
    // E6 97 followed by "x" gives length 2, so the scan resumes at "x" and keeps it.
    return cont(i + 2) ? Utf8Sequence{3, true} : Utf8Sequence{2, false};
  }
  if (c >= 0xF0 && c <= 0xF4) {
    // F0 needs at least 90 to avoid an overlong form; F4 allows at most 8F, which ends the range
    // at U+10FFFF.
    const bool second_ok = c == 0xF0 ? in(i + 1, 0x90, 0xBF) : c == 0xF4 ? in(i + 1, 0x80, 0x8F) : cont(i + 1);
    if (!second_ok) return {1, false};
    if (!cont(i + 2)) return {2, false};
    return cont(i + 3) ? Utf8Sequence{4, true} : Utf8Sequence{3, false};
  }
  return {1, false};
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Sequence seq = utf8_sequence_at(bytes, i);
    if (seq.valid) out.append(bytes.substr(i, seq.length));
    else out += "\xEF\xBF\xBD";
    // The length is at least 1 even for an invalid sequence, so the loop always ends.
    i += seq.length;
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    // ASCII bytes skip the scanner call.
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Sequence seq = utf8_sequence_at(bytes, i);
    if (!seq.valid) return false;
    i += seq.length;
  }
  return true;
}

std::string escaped_utf8(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Utf8Sequence seq = utf8_sequence_at(bytes, i);
    if (seq.valid) {
      out.append(bytes.substr(i, seq.length));
    } else {
      for (std::size_t k = i; k < i + seq.length; ++k) {
        const auto b = static_cast<unsigned char>(bytes[k]);
        // Byte E9 gives the digits at 14 and 9, written as \xE9.
        out.append("\\x").push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xF]);
      }
    }
    i += seq.length;
  }
  return out;
}

std::optional<std::string_view> last_component(std::string_view text) {
  // "." components in the middle or at the end name the same directory.
  for (;;) {
    while (!text.empty() && text.back() == '/') text.remove_suffix(1);
    // Each round may uncover another slash or dot: "a/./" becomes "a/.", then "a".
    if (text.ends_with("/.")) {
      text.remove_suffix(2);
      continue;
    }
    break;
  }
  auto slash = text.rfind('/');
  // A lone "." has no slash before it, so the loop leaves it for the next check. "D:/" has become
  // "D:" by now and counts as a drive, while "x/D:" still yields "D:".
  std::string_view last = slash == std::string_view::npos ? text : text.substr(slash + 1);
  if (last.empty() || last == ".." || last == ".") return std::nullopt;
  // "D:" alone is a drive, not a name.
  if (slash == std::string_view::npos && last.size() == 2 && last[1] == ':') return std::nullopt;
  return last;
}

FileNameParts split_file_name(std::string_view name) {
  // Without this case the last dot, at index 1, would split ".." into "." and an empty extension.
  if (name == "..") return {name, std::nullopt};
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, std::nullopt};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// Replaced bytes are lost, so such a text may no longer open the file it came from.
std::string path_to_text(const std::filesystem::path& path) { return lossy_utf8(path.native()); }

}  // namespace loupewise
