#pragma once
// Pieces of file names and path texts, taken the way the file workflows need
// them: by bytes, '/' as the separator, nothing resolved on disk.
#include <string_view>

namespace loupewise {

// True when the two path texts name the same path component by component:
// repeated and trailing separators and inner "." components do not matter,
// letter case does, and neither links nor ".." are resolved.
bool same_path_components(std::string_view a, std::string_view b);

}  // namespace loupewise
