/*
 * Passes a path's native bytes through when they are valid UTF-8.
 */
#include "library/path_text.h"

namespace loupewise {

std::optional<std::string> catalogue_path_text(const std::filesystem::path& path) {
  if (!is_valid_utf8(path.native())) return std::nullopt;
  return path.native();
}

}  // namespace loupewise
