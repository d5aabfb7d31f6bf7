#pragma once
// What a file is on disk, for caches of pictures made from it: a file
// changed or replaced has another size, modification time or inode.
#include <sys/stat.h>

#include <compare>
#include <cstdint>
#include <string>

namespace loupewise::preview {

struct FileIdentity {
  std::string path;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// The identity of the file at `path` whose status is `info`.
inline FileIdentity file_identity(std::string path, const struct stat& info) {
  return {std::move(path), static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
          static_cast<std::int64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
}

}  // namespace loupewise::preview
