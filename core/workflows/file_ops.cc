#include "workflows/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

namespace loupewise::file_ops {

Fd::~Fd() {
  if (fd_ >= 0) ::close(fd_);
}

int Fd::close() { return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno; }

std::string errno_text(int err) { return std::error_code(err, std::system_category()).message(); }

Fd open_for_reading(const std::filesystem::path& path, int extra_flags) {
  return Fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | extra_flags));
}

std::expected<std::size_t, int> read_at(int fd, char* buffer, std::size_t size, off_t offset) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd, buffer + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(errno);
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

int write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int place(const std::filesystem::path& temp, const std::filesystem::path& destination) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  if (::link(temp.c_str(), destination.c_str()) != 0) return errno;
  ::unlink(temp.c_str());
  return 0;
}

TempFile::~TempFile() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

namespace {
constexpr std::string_view kTempPrefix = ".loupewise-copy-";
constexpr std::string_view kTempSuffix = ".part";
}  // namespace

std::expected<TempFile, std::string> create_temp_file(const std::filesystem::path& dir, unsigned mode) {
  thread_local std::mt19937_64 random{std::random_device{}()};
  for (int tries = 0; tries < 100; ++tries) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random()));
    std::filesystem::path path = dir / (std::string(kTempPrefix) + text + std::string(kTempSuffix));
    Fd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777));
    if (out) {
      ::flock(out.get(), LOCK_EX);
      return TempFile(std::move(path), std::move(out));
    }
    if (errno != EEXIST) return std::unexpected(errno_text(errno));
  }
  return std::unexpected("No free temporary name in " + dir.string());
}

bool is_temp_name(std::string_view name) { return name.starts_with(kTempPrefix) && name.ends_with(kTempSuffix); }

}  // namespace loupewise::file_ops
