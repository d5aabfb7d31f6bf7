/*
 * Reports the status of local paths and reads whole files, with failures returned as text that
 * names the path. A read opens the file first and then checks kind and size on the open
 * descriptor, so the checks and the bytes concern the same file even if the path is replaced
 * meanwhile.
 */
#include "file_access.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace loupewise::shell {
namespace {

std::string failure(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

// The division drops the remainder: 5 s and 250,999,999 ns give 5250.
std::int64_t milliseconds(const struct timespec& time) {
  return std::int64_t(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

bool absolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// Closes the descriptor when it goes out of scope.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

Json to_json(const FileStatus& status) {
  return Json{{"isFile", status.is_file},
              {"isDirectory", status.is_directory},
              {"size", status.size},
              {"modifiedMs", status.modified_ms}};
}

// An error, an empty optional and a status are three separate answers. A device or a pipe gives a
// status with both flags false.
std::expected<std::optional<FileStatus>, std::string> file_status(const std::string& path) {
  if (!absolute(path)) return std::unexpected("Not an absolute path: " + path);
  struct stat info = {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    return std::unexpected(failure("Cannot read the status of", path, errno));
  }
  return FileStatus{S_ISREG(info.st_mode), S_ISDIR(info.st_mode), std::uint64_t(info.st_size),
                    milliseconds(info.st_mtim)};
}

std::expected<QByteArray, std::string> read_file_bytes(const std::string& path) {
  if (!absolute(path)) return std::unexpected("Not an absolute path: " + path);
  // Non-blocking, so that opening a named pipe does not wait for a writer.
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) return std::unexpected(failure("Cannot read", path, errno));
  struct stat info = {};
  if (::fstat(file.fd, &info) != 0) return std::unexpected(failure("Cannot read", path, errno));
  // Opening a directory for reading succeeds, so it is refused here, with the system's own text
  // for EISDIR.
  if (S_ISDIR(info.st_mode)) return std::unexpected(failure("Cannot read", path, EISDIR));
  if (!S_ISREG(info.st_mode)) return std::unexpected("Cannot read " + path + ": not a regular file");
  // A file of exactly the limit passes. The shift turns bytes into MiB: 2^30 >> 20 is 1024.
  if (std::uint64_t(info.st_size) > kReadFileLimit)
    return std::unexpected("Cannot read " + path + ": the file is larger than " +
                           std::to_string(kReadFileLimit >> 20) + " MiB");

  QByteArray bytes;
  // Only a first guess: the file may change while it is read, so the loop goes on until read()
  // returns 0.
  bytes.reserve(qsizetype(info.st_size));
  char chunk[1 << 16];
  while (true) {
    const ssize_t got = ::read(file.fd, chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(failure("Cannot read", path, errno));
    }
    if (got == 0) break;
    // Tested before the append, so `bytes` never holds more than the limit.
    if (std::uint64_t(bytes.size()) + std::uint64_t(got) > kReadFileLimit)
      return std::unexpected("Cannot read " + path + ": the file grew beyond " +
                             std::to_string(kReadFileLimit >> 20) + " MiB");
    bytes.append(chunk, got);
  }
  return bytes;
}

}  // namespace loupewise::shell
