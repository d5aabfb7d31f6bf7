#pragma once
// Paths as the system sees them and as the catalogue stores them.
#include <filesystem>
#include <string>

namespace loupewise {

// The per-user app data directory on Linux: $XDG_DATA_HOME/com.loupewise.app,
// or ~/.local/share/com.loupewise.app when XDG_DATA_HOME is unset or not
// absolute.
std::filesystem::path default_app_data_dir();

// The path as UTF-8 text; bytes that are not valid UTF-8 become U+FFFD.
std::string path_to_text(const std::filesystem::path& path);

// Turns raw bytes into valid UTF-8, replacing each invalid sequence with U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace loupewise
