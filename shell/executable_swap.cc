/*
 * Writes the bytes to a temporary file, gives it its mode, flushes and closes it, and renames it
 * over the target. The flush comes before the rename so that a power loss afterwards cannot leave
 * the target's name on half-written data. A failure up to and including the rename leaves the
 * target untouched.
 */
#include "executable_swap.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace loupewise::shell {
namespace {

// Reads errno, so it must run before another system call can change it.
std::string why(const std::string& what) { return what + ": " + std::strerror(errno); }

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    // write() may take only part of the data; the next turn sends the rest.
    const ssize_t wrote = ::write(fd, data, size);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += wrote;
    size -= size_t(wrote);
  }
  return true;
}

// "/opt/loupewise" gives "/opt", "/loupewise" gives "/", and a bare "loupewise" gives the current
// folder.
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::expected<void, std::string> replace_file_atomically(const std::string& target, const QByteArray& bytes) {
  const std::string folder = folder_of(target);
  mode_t mode = 0755;
  if (struct stat info = {}; ::stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;
  else if (errno != ENOENT) return std::unexpected(why("Cannot read " + target));

  // The same folder means the same file system, which rename() needs. mkostemp() writes the final
  // name into this string.
  std::string temporary = folder + "/." + name_of(target) + ".update-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(why("Cannot create a file beside " + target));
  const auto give_up = [&](const std::string& message) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return std::unexpected(message);
  };
  if (!write_all(fd, bytes.constData(), size_t(bytes.size()))) return give_up(why("Cannot write " + temporary));
  // mkostemp() creates the file readable and writable for its owner alone, so without this step it
  // could not be executed.
  if (::fchmod(fd, mode) != 0) return give_up(why("Cannot set the permissions of " + temporary));
  if (::fsync(fd) != 0) return give_up(why("Cannot flush " + temporary + " to disk"));
  // give_up() would close the descriptor a second time, so this failure cleans up by itself.
  if (::close(fd) != 0) {
    ::unlink(temporary.c_str());
    return std::unexpected(why("Cannot write " + temporary));
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const std::string message = why("Cannot put the new file in place of " + target);
    ::unlink(temporary.c_str());
    return std::unexpected(message);
  }
  // The rename itself reaches the disk with the folder.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace loupewise::shell
