#include "library/path_text.h"

#include <algorithm>

#include "app/paths.h"

namespace loupewise {

std::string normalize_path_text(std::string_view text) {
  std::string out(text);
  std::ranges::replace(out, '\\', '/');
  return out;
}

std::string catalogue_path_text(const std::filesystem::path& path) { return normalize_path_text(path_to_text(path)); }

}  // namespace loupewise
