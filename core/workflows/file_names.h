#pragma once
// Pieces of file names and path texts, taken the way the file workflows need
// them: by bytes, '/' as the separator, nothing resolved on disk.
#include <optional>
#include <string_view>

namespace loupewise {

// The last component of a path text. Trailing separators are ignored
// ("a/b/" gives "b"); a root, an empty text, "." and ".." have none.
std::optional<std::string_view> last_component(std::string_view path);

// A file name split at its last dot. A name without a dot, or whose only dot
// is its first character, is all stem and has no extension; "a." has the
// stem "a" and an empty extension.
struct NameParts {
  std::string_view stem;
  std::optional<std::string_view> extension;
};
NameParts split_file_name(std::string_view name);

// True when the two path texts name the same path component by component:
// repeated and trailing separators and inner "." components do not matter,
// letter case does, and neither links nor ".." are resolved.
bool same_path_components(std::string_view a, std::string_view b);

}  // namespace loupewise
