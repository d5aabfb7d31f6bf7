#pragma once
// The page's own look at local files: a path's status (the pairing view
// tells dropped folders from files with it). Paths are absolute; links are
// followed.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "app/json.h"

namespace loupewise::shell {

struct FileStatus {
  bool is_file = false;
  bool is_directory = false;
  std::uint64_t size = 0;
  std::int64_t modified_ms = 0;  // last modification, milliseconds since 1970
};

// {"isFile", "isDirectory", "size", "modifiedMs"}: the form the page reads.
Json to_json(const FileStatus& status);

// The status of `path`; none when nothing is there (also a dangling link or a
// path through a file). Other failures (no permission, a relative path) give
// an error naming the path; a path holding a NUL character is refused.
std::expected<std::optional<FileStatus>, std::string> file_status(const std::string& path);

}  // namespace loupewise::shell
