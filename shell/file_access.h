#pragma once
// The page's own reads of local files: a file's bytes and a path's status.
// Paths are absolute; links are followed.
#include <QByteArray>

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
// an error naming the path.
std::expected<std::optional<FileStatus>, std::string> file_status(const std::string& path);

// Files larger than this are not read into memory.
inline constexpr std::uint64_t kReadFileLimit = std::uint64_t(1) << 30;

// The whole content of the regular file at `path`; an error naming the path
// and the reason when it cannot be read (missing, a directory, no permission,
// larger than kReadFileLimit).
std::expected<QByteArray, std::string> read_file_bytes(const std::string& path);

}  // namespace loupewise::shell
