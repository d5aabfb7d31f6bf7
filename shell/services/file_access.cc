/*
 * Looks a path up with stat and sorts the outcome three ways: a status, an empty optional when
 * nothing is there, or an error text for a refused path and for other failures.
 */
#include "services/file_access.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace loupewise::shell {
namespace {

std::string failure(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

std::int64_t milliseconds(const struct timespec& time) {
  // Fractions of a millisecond are cut, not rounded: 1704164645 s and 678000000 ns give
  // 1704164645678. The seconds are widened before the multiplication so that it is done in 64
  // bits.
  return std::int64_t(time.tv_sec) * 1000 + time.tv_nsec / 1000000;
}

bool absolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

}  // namespace

Json to_json(const FileStatus& status) {
  return Json{{"isFile", status.is_file},
              {"isDirectory", status.is_directory},
              {"size", status.size},
              {"modifiedMs", status.modified_ms}};
}

std::expected<std::optional<FileStatus>, std::string> file_status(const std::string& path) {
  if (!absolute(path)) return std::unexpected("Not an absolute path: " + path);
  // The system would stop reading the path at the NUL and look at another one.
  if (path.find('\0') != std::string::npos) return std::unexpected("A path must not contain a NUL character");
  struct stat info = {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    return std::unexpected(failure("Cannot read the status of", path, errno));
  }
  // Both flags can be false, as for a socket or a device.
  return FileStatus{S_ISREG(info.st_mode), S_ISDIR(info.st_mode), std::uint64_t(info.st_size),
                    milliseconds(info.st_mtim)};
}

}  // namespace loupewise::shell
