/*
 * Shows a path in the system file manager through the host: a blank path is refused, a directory
 * is opened, and anything else is revealed. A host error is wrapped with the path; success carries
 * null.
 */
#include "workflows/reveal.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace loupewise {
namespace {

// True when `text` holds nothing but Unicode white space.
bool is_blank(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = [&](std::size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0u; };
    unsigned c = byte(i);
    // The lead byte gives the length: E3 80 80 is three bytes and decodes to U+3000. Four-byte
    // forms get a value beyond Unicode, as no white space lies there.
    std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1   ? c
                  : len == 2 ? ((c & 0x1F) << 6) | (byte(i + 1) & 0x3F)
                  : len == 3 ? ((c & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F)
                             : 0x110000;
    bool space = (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
                 (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
                 cp == 0x3000;
    if (!space) return false;
    i += len;
  }
  return true;
}

}  // namespace

Outcome reveal_in_file_manager(const Json& args, CommandContext& ctx) {
  const std::string path = args["path"].get<std::string>();
  if (is_blank(path)) return Outcome::failure("Path is empty");

  std::error_code ec;
  // The error_code form does not throw; a missing or unreadable path counts as no directory and
  // goes to reveal_file.
  if (std::filesystem::is_directory(path, ec)) {
    if (auto ok = ctx.host.open_directory(path); !ok)
      return Outcome::failure("Failed to open folder '" + path + "': " + ok.error());
    return Outcome::success(nullptr);
  }
  if (auto ok = ctx.host.reveal_file(path); !ok)
    return Outcome::failure("Failed to reveal '" + path + "': " + ok.error());
  return Outcome::success(nullptr);
}

}  // namespace loupewise
