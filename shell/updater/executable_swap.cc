#include "updater/executable_swap.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace loupewise::shell {
namespace {

std::string why(const std::string& what) { return what + ": " + std::strerror(errno); }

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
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

std::expected<FileReplacement, std::string> FileReplacement::begin(const std::string& target) {
  mode_t mode = 0755;
  if (struct stat info = {}; ::stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;
  else if (errno != ENOENT) return std::unexpected(why("Cannot read " + target));

  std::string temporary = folder_of(target) + "/." + name_of(target) + ".update-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return std::unexpected(why("Cannot create a file beside " + target));
  return FileReplacement(target, std::move(temporary), fd, mode);
}

FileReplacement::FileReplacement(std::string target, std::string temporary, int fd, mode_t mode)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd), mode_(mode) {}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_(std::move(other.target_)), temporary_(std::move(other.temporary_)), fd_(other.fd_), mode_(other.mode_) {
  other.fd_ = -1;
}

FileReplacement::~FileReplacement() { discard(); }

void FileReplacement::discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  ::unlink(temporary_.c_str());
  fd_ = -1;
}

std::expected<void, std::string> FileReplacement::write(QByteArrayView bytes) {
  if (fd_ < 0) return std::unexpected("The new file beside " + target_ + " is already closed");
  if (!write_all(fd_, bytes.data(), size_t(bytes.size()))) return std::unexpected(why("Cannot write " + temporary_));
  return {};
}

std::expected<void, std::string> FileReplacement::commit() {
  if (fd_ < 0) return std::unexpected("The new file beside " + target_ + " is already closed");
  const auto give_up = [&](const std::string& message) {
    discard();
    return std::unexpected(message);
  };
  if (::fchmod(fd_, mode_) != 0) return give_up(why("Cannot set the permissions of " + temporary_));
  if (::fsync(fd_) != 0) return give_up(why("Cannot flush " + temporary_ + " to disk"));
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const std::string message = why("Cannot write " + temporary_);
    ::unlink(temporary_.c_str());
    return std::unexpected(message);
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const std::string message = why("Cannot put the new file in place of " + target_);
    ::unlink(temporary_.c_str());
    return std::unexpected(message);
  }
  // The rename itself reaches the disk with the folder.
  if (const int dir = ::open(folder_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace loupewise::shell
