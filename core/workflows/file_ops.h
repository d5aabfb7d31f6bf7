#pragma once
// The low-level file operations the copying workflows share: descriptors
// that close themselves, whole reads and writes, hidden temporary names and
// a rename that never replaces.
#include <sys/types.h>

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace loupewise::file_ops {

// A file descriptor, closed when it goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Fd();
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes now and reports the error a close can carry (a failed write-back).
  int close();

 private:
  int fd_;
};

// The system's text for an errno.
std::string errno_text(int err);

// Opens for reading without following a FIFO into a wait for its writer.
Fd open_for_reading(const std::filesystem::path& path, int extra_flags = 0);

// Reads up to `size` bytes at `offset`, retrying short and interrupted reads;
// the count read (short only at the end of the file) or an errno.
std::expected<std::size_t, int> read_at(int fd, char* buffer, std::size_t size, off_t offset);

// Writes all of `data`; 0 or an errno.
int write_all(int fd, const char* data, std::size_t size);

// Gives the file `temp` the name `destination` unless something holds that
// name: 0, EEXIST when taken, another errno on failure. A file system that
// cannot rename without replacing gets a hard link and an unlink.
int place(const std::filesystem::path& temp, const std::filesystem::path& destination);

// A hidden file in a target folder holding a copy being made, locked while
// this copy owns it (so a clean-up after an interrupted copy leaves it
// alone) and removed when it goes unless it was placed.
class TempFile {
 public:
  TempFile(std::filesystem::path path, Fd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  TempFile(TempFile&& other) noexcept : path_(std::exchange(other.path_, {})), fd_(std::move(other.fd_)) {}
  TempFile& operator=(TempFile&&) = delete;
  ~TempFile();
  const std::filesystem::path& path() const { return path_; }
  int fd() const { return fd_.get(); }
  void placed() { path_.clear(); }

 private:
  std::filesystem::path path_;
  Fd fd_;  // closed after the unlink or the rename: the lock lasts until then
};

// Creates a new locked temporary file in `dir` named
// ".loupewise-copy-<random>.part", opened for writing with permission bits
// `mode` (less the umask); the system's error text on failure.
std::expected<TempFile, std::string> create_temp_file(const std::filesystem::path& dir, unsigned mode);

// True for a name create_temp_file gives.
bool is_temp_name(std::string_view name);

}  // namespace loupewise::file_ops
