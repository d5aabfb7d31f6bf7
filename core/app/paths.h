#pragma once
// Paths as the system sees them and as the catalogue stores them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace loupewise {

// The per-user app data directory on Linux: $XDG_DATA_HOME/com.loupewise.app,
// or ~/.local/share/com.loupewise.app when XDG_DATA_HOME is unset or not
// absolute.
std::filesystem::path default_app_data_dir();

// The path as UTF-8 text; bytes that are not valid UTF-8 become U+FFFD.
std::string path_to_text(const std::filesystem::path& path);

// Turns raw bytes into valid UTF-8, replacing each invalid sequence with U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// True when `bytes` are valid UTF-8 (overlong forms and surrogates are not).
bool is_valid_utf8(std::string_view bytes);

// `bytes` as valid UTF-8 for messages and log lines: valid sequences stay,
// each byte of an invalid one is written as \xHH, so names that differ only
// in such bytes stay told apart.
std::string escaped_utf8(std::string_view bytes);

// The last component of a path text ('/' separates), trailing slashes and
// "." components ignored; nothing for a root ("/", "D:/"), an empty text or a
// text ending in "..".
std::optional<std::string_view> last_component(std::string_view text);

// A file name split at its last dot. A name whose only dot is its first
// character (".hidden") and the name ".." have no extension; "a." has the
// empty extension.
struct FileNameParts {
  std::string_view stem;
  std::optional<std::string_view> extension;
};
FileNameParts split_file_name(std::string_view name);

}  // namespace loupewise
