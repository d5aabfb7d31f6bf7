#include "app/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace loupewise {
namespace {

std::string system_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// Closes the descriptor when it goes out of scope, unless released.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the error close() gives (late write errors of
  // some file systems only show up here).
  std::expected<void, std::string> close() {
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return std::unexpected(system_text(errno));
    return {};
  }

 private:
  int fd_;
};

// Opens `path` read-only with `flags` added and flushes it to the disk.
std::expected<void, std::string> sync_opened(const std::filesystem::path& path, int flags) {
  FileDescriptor handle(::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags));
  if (handle.get() < 0) return std::unexpected(system_text(errno));
  if (::fsync(handle.get()) != 0) return std::unexpected(system_text(errno));
  return handle.close();
}

}  // namespace

std::expected<std::string, std::string> read_file_text(const std::filesystem::path& path) {
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return std::unexpected(system_text(errno));
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(file.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_text(errno));
    }
    if (n == 0) return text;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

std::expected<Json, std::string> parse_json_text(std::string_view text) {
  try {
    return Json::parse(text);
  } catch (const Json::exception& e) {
    return std::unexpected(std::string(e.what()));
  }
}

std::expected<void, std::string> write_file_synced(const std::filesystem::path& path, std::string_view text) {
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (file.get() < 0) return std::unexpected(system_text(errno));
  const char* data = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(file.get(), data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(system_text(errno));
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::fsync(file.get()) != 0) return std::unexpected(system_text(errno));
  return file.close();
}

std::expected<void, std::string> sync_file(const std::filesystem::path& path) { return sync_opened(path, 0); }

std::expected<void, std::string> sync_directory(const std::filesystem::path& dir) {
  return sync_opened(dir, O_DIRECTORY);
}

}  // namespace loupewise
