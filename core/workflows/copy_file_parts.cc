#include "workflows/copy_file_parts.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <system_error>
#include <vector>

#include "app/paths.h"
#include "workflows/copy_into.h"
#include "app/ids.h"

namespace loupewise::copy_parts {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChunk = 1 << 20;

}  // namespace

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

TempCopy::~TempCopy() {
  if (!path_.empty()) ::unlink(path_.c_str());
}

Fd open_for_reading(const fs::path& path, int extra_flags) {
  return Fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | extra_flags));
}

bool same_contents(int source, const struct stat& source_stat, const fs::path& path) {
  Fd other = open_for_reading(path, O_NOFOLLOW);
  struct stat st {};
  if (!other || ::fstat(other.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != source_stat.st_size)
    return false;
  std::vector<char> a(kChunk), b(kChunk);
  for (off_t offset = 0;; offset += static_cast<off_t>(kChunk)) {
    auto got_a = read_at(source, a.data(), kChunk, offset);
    auto got_b = read_at(other.get(), b.data(), kChunk, offset);
    if (!got_a || !got_b || *got_a != *got_b) return false;
    if (std::char_traits<char>::compare(a.data(), b.data(), *got_a) != 0) return false;
    if (*got_a < kChunk) return true;
  }
}

namespace {

CopyReadHook& read_hook() {
  static CopyReadHook hook;
  return hook;
}

bool same_version(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

}  // namespace

std::expected<TempCopy, std::string> create_temp_copy(const fs::path& dir, mode_t mode) {
  for (int tries = 0; tries < 100; ++tries) {
    fs::path path = dir / (std::string(kTempPrefix) + random_hex64() + std::string(kTempSuffix));
    Fd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777));
    if (out) {
      ::flock(out.get(), LOCK_EX);
      return TempCopy(std::move(path), std::move(out));
    }
    if (errno != EEXIST) return std::unexpected(errno_text(errno));
  }
  return std::unexpected("No free temporary name in " + path_to_text(dir));
}

namespace {

// Writes the whole source into a new hidden file in `target_dir`, with the
// source's permission bits (less the umask) and times. Its write-back is
// started, not waited for: the window it belongs to makes it durable.
std::expected<TempCopy, std::string> write_temp_copy(int source, const fs::path& source_path,
                                                     const struct stat& source_stat, const fs::path& target_dir) {
  auto temp = create_temp_copy(target_dir, source_stat.st_mode);
  if (!temp) return temp;

  std::vector<char> buffer(kChunk);
  for (off_t offset = 0;;) {
    auto got = read_at(source, buffer.data(), kChunk, offset);
    if (!got) return std::unexpected(errno_text(got.error()));
    if (*got == 0) break;
    if (int err = write_all(temp->fd(), buffer.data(), *got)) return std::unexpected(errno_text(err));
    offset += static_cast<off_t>(*got);
    if (read_hook()) read_hook()(source_path, static_cast<std::uint64_t>(offset));
  }
  const struct timespec times[2] = {source_stat.st_atim, source_stat.st_mtim};
  if (::futimens(temp->fd(), times) != 0) return std::unexpected(errno_text(errno));
  ::sync_file_range(temp->fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
  return std::move(*temp);
}

}  // namespace

std::expected<TempCopy, std::string> write_steady_copy(int source, const fs::path& source_path,
                                                       struct stat& source_stat, const fs::path& target_dir) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto temp = write_temp_copy(source, source_path, source_stat, target_dir);
    if (!temp) return temp;
    struct stat after {};
    if (::fstat(source, &after) != 0) return std::unexpected(errno_text(errno));
    if (same_version(after, source_stat)) return temp;
    source_stat = after;
  }
  return std::unexpected(std::string(kSourceChanged));
}

int place(const fs::path& temp, const fs::path& destination) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  if (::link(temp.c_str(), destination.c_str()) != 0) return errno;
  ::unlink(temp.c_str());
  return 0;
}

std::string errno_text(int err) { return std::error_code(err, std::system_category()).message(); }

}  // namespace loupewise::copy_parts

namespace loupewise {

void set_copy_read_hook(CopyReadHook hook) { copy_parts::read_hook() = std::move(hook); }

}  // namespace loupewise
