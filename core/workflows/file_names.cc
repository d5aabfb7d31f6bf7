#include "workflows/file_names.h"

#include <vector>

namespace loupewise {
namespace {

// The components of a path text: "/" for a root, then every non-empty part
// between separators. A "." part is kept only at the start of a relative
// path, where it says "relative to here".
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  if (path.starts_with('/')) out.push_back("/");
  std::size_t pos = 0;
  while (pos <= path.size()) {
    std::size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(pos, end - pos);
    if (!part.empty() && !(part == "." && !out.empty())) out.push_back(part);
    pos = end + 1;
  }
  return out;
}

}  // namespace

bool same_path_components(std::string_view a, std::string_view b) { return components(a) == components(b); }

}  // namespace loupewise
