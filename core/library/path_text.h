#pragma once
// Paths and file names as the catalogue stores them.
#include <filesystem>

#include "app/paths.h"
#include <string>
#include <string_view>

namespace loupewise {

// Every backslash byte replaced by a forward slash; nothing else changes (no
// case folding, no resolution of "." or "..", no trailing-slash handling).
std::string normalize_path_text(std::string_view text);

// The catalogue text of a path: lossy UTF-8 (invalid bytes become U+FFFD),
// then normalized. root_path, absolute_path and normalized_path hold this.
std::string catalogue_path_text(const std::filesystem::path& path);

}  // namespace loupewise
