#pragma once
// Paths and file names as the catalogue stores them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace loupewise {

// Every backslash byte replaced by a forward slash; nothing else changes (no
// case folding, no resolution of "." or "..", no trailing-slash handling).
std::string normalize_path_text(std::string_view text);

// The catalogue text of a path: lossy UTF-8 (invalid bytes become U+FFFD),
// then normalized. root_path, absolute_path and normalized_path hold this.
std::string catalogue_path_text(const std::filesystem::path& path);

// The last component of a path text, trailing slashes ignored; nothing for
// a root ("/", "D:/"), an empty text or a text ending in "..".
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
