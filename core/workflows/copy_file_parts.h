#pragma once
// The pieces a copy into a folder is made of: file descriptors, whole reads
// and writes, the hidden temporary copy, the comparison of contents and the
// rename that never replaces. The copy routine and the ingest's verified
// copy use them.
#include <sys/stat.h>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include "app/fd.h"

namespace loupewise::copy_parts {

// The system's text for an errno.
std::string errno_text(int err);

// A file descriptor, closed when it goes.
using Fd = loupewise::Fd;

// Reads up to `size` bytes at `offset`, retrying short and interrupted reads;
// the count read (short only at the end of the file) or an errno.
std::expected<std::size_t, int> read_at(int fd, char* buffer, std::size_t size, off_t offset);

// Writes all of `data`; 0 or an errno.
int write_all(int fd, const char* data, std::size_t size);

// Opens for reading without following a FIFO into a wait for its writer.
Fd open_for_reading(const std::filesystem::path& path, int extra_flags = 0);

// True when `path` is a regular file (not a link) holding exactly the bytes
// of the source. Anything unreadable counts as different.
bool same_contents(int source, const struct stat& source_stat, const std::filesystem::path& path);

inline constexpr std::string_view kTempPrefix = ".loupewise-copy-";
inline constexpr std::string_view kTempSuffix = ".part";

// A hidden file in the target folder holding a copy, locked while this
// copy owns it (so an export cleaning up after an interrupted one leaves it
// alone) and removed when it goes unless it was placed.
class TempCopy {
 public:
  TempCopy(std::filesystem::path path, Fd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  TempCopy(TempCopy&& other) noexcept : path_(std::exchange(other.path_, {})), fd_(std::move(other.fd_)) {}
  ~TempCopy();
  const std::filesystem::path& path() const { return path_; }
  int fd() const { return fd_.get(); }
  void placed() { path_.clear(); }

 private:
  std::filesystem::path path_;
  Fd fd_;  // closed after the unlink or the rename: the lock lasts until then
};

// A new, empty, locked hidden file in `dir` ("{kTempPrefix}<random>{kTempSuffix}")
// open for writing with permission bits `mode` (less the umask); the
// system's error text on failure.
std::expected<TempCopy, std::string> create_temp_copy(const std::filesystem::path& dir, mode_t mode);

// A copy of the source, with its permission bits (less the umask) and
// times, in a new hidden file in `target_dir`, as the source stood from the
// first byte to the last: when its size or modification time moved
// meanwhile, the copy is made once more from the new state, and a second
// change fails with kSourceChanged. Its write-back is started, not waited
// for: the caller makes it durable.
std::expected<TempCopy, std::string> write_steady_copy(int source, const std::filesystem::path& source_path,
                                                       struct stat& source_stat,
                                                       const std::filesystem::path& target_dir);

// Gives the temporary file the name `destination` unless something holds
// that name: 0, EEXIST when taken, another errno on failure. A file system
// that cannot rename without replacing gets a hard link and an unlink.
int place(const std::filesystem::path& temp, const std::filesystem::path& destination);

}  // namespace loupewise::copy_parts
