#include "workflows/copy_into.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/logging.h"
#include "app/paths.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChunk = 1 << 20;
// Beyond this many taken names the copy gives up rather than walk on.
constexpr int kMaxAttempts = 10000;

std::string errno_text(int err) { return std::error_code(err, std::system_category()).message(); }

// A file descriptor, closed when it goes.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Closes now and reports the error a close can carry (a failed write-back).
  int close() { return ::close(std::exchange(fd_, -1)) == 0 ? 0 : errno; }

 private:
  int fd_;
};

// Opens without following a FIFO into a wait for its writer.
Fd open_for_reading(const fs::path& path, int extra_flags = 0) {
  return Fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | extra_flags));
}

// Reads up to `size` bytes at `offset`, retrying short and interrupted reads;
// the count read (short only at the end of the file) or an errno.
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

// True when `path` is a regular file (not a link) holding exactly the bytes
// of the source. Anything unreadable counts as different.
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

// A hidden file in the target folder holding a copy, locked while this
// copy owns it (so an export cleaning up after an interrupted one leaves it
// alone) and removed when it goes unless it was placed.
class TempCopy {
 public:
  TempCopy(fs::path path, Fd fd) : path_(std::move(path)), fd_(std::move(fd)) {}
  TempCopy(TempCopy&& other) noexcept : path_(std::exchange(other.path_, {})), fd_(std::move(other.fd_)) {}
  ~TempCopy() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const fs::path& path() const { return path_; }
  int fd() const { return fd_.get(); }
  void placed() { path_.clear(); }

 private:
  fs::path path_;
  Fd fd_;  // closed after the unlink or the rename: the lock lasts until then
};

constexpr std::string_view kTempPrefix = ".loupewise-copy-";
constexpr std::string_view kTempSuffix = ".part";

CopyReadHook& read_hook() {
  static CopyReadHook hook;
  return hook;
}

bool same_version(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

std::string random_suffix() {
  thread_local std::mt19937_64 random{std::random_device{}()};
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(random()));
  return text;
}

// Writes the whole source into a new hidden file in `target_dir`, with the
// source's permission bits (less the umask) and times, flushed to disk.
std::expected<TempCopy, std::string> write_temp_copy(int source, const fs::path& source_path,
                                                     const struct stat& source_stat, const fs::path& target_dir) {
  std::optional<TempCopy> temp;
  for (int tries = 0; !temp && tries < 100; ++tries) {
    fs::path path = target_dir / (std::string(kTempPrefix) + random_suffix() + std::string(kTempSuffix));
    Fd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, source_stat.st_mode & 0777));
    if (out) {
      ::flock(out.get(), LOCK_EX);
      temp.emplace(std::move(path), std::move(out));
    } else if (errno != EEXIST) {
      return std::unexpected(errno_text(errno));
    }
  }
  if (!temp) return std::unexpected("No free temporary name in " + path_to_text(target_dir));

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
  if (::fsync(temp->fd()) != 0) return std::unexpected(errno_text(errno));
  return std::move(*temp);
}

// A copy of the source as it stood from the first byte to the last: when
// its size or modification time moved meanwhile, the copy is made once
// more from the new state, and a second change fails the copy.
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

// Gives the temporary file the name `destination` unless something holds
// that name: 0, EEXIST when taken, another errno on failure. A file system
// that cannot rename without replacing gets a hard link and an unlink.
int place(const fs::path& temp, const fs::path& destination) {
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  if (::link(temp.c_str(), destination.c_str()) != 0) return errno;
  ::unlink(temp.c_str());
  return 0;
}

bool is_regular_file_here(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The sidecars of `source` that exist, each with the name its copy takes
// beside `destination`.
std::vector<std::pair<fs::path, std::string>> sidecars_to_copy(const fs::path& source, const fs::path& destination) {
  const std::string source_name = source.filename().string();
  const std::string copy_name = destination.filename().string();
  const std::string source_stem(split_file_name(source_name).stem);
  const std::string copy_stem(split_file_name(copy_name).stem);
  std::vector<std::pair<fs::path, std::string>> out;
  for (const char* ext : {".xmp", ".XMP"}) {
    if (is_regular_file_here(source.parent_path() / (source_stem + ext))) {
      out.emplace_back(source.parent_path() / (source_stem + ext), copy_stem + ".xmp");
      break;
    }
  }
  if (is_regular_file_here(source.parent_path() / (source_name + ".xmp")))
    out.emplace_back(source.parent_path() / (source_name + ".xmp"), copy_name + ".xmp");
  return out;
}

}  // namespace

std::string copy_name(std::string_view name, int attempt) {
  if (attempt == 0) return std::string(name);
  FileNameParts parts = split_file_name(name);
  std::string out(parts.stem);
  out += "_copy";
  if (attempt > 1) out += std::to_string(attempt);
  if (parts.extension) out.append(".").append(*parts.extension);
  return out;
}

std::expected<CopyInto, std::string> copy_into(const fs::path& source, const fs::path& target_dir,
                                               std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos)
    return std::unexpected("Invalid file name: " + std::string(name));
  Fd in = open_for_reading(source);
  if (!in) return std::unexpected(errno_text(errno));
  struct stat source_stat {};
  if (::fstat(in.get(), &source_stat) != 0) return std::unexpected(errno_text(errno));
  if (!S_ISREG(source_stat.st_mode)) return std::unexpected("Not a regular file");

  std::optional<TempCopy> temp;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    const fs::path destination = target_dir / copy_name(name, attempt);
    struct stat st {};
    if (::lstat(destination.c_str(), &st) == 0) {
      if (same_contents(in.get(), source_stat, destination)) return CopyInto{true, destination};
      continue;
    }
    if (errno != ENOENT) return std::unexpected(errno_text(errno));
    if (!temp) {
      auto written = write_steady_copy(in.get(), source, source_stat, target_dir);
      if (!written) return std::unexpected(written.error());
      temp.emplace(std::move(*written));
    }
    int err = place(temp->path(), destination);
    if (err == 0) {
      temp->placed();
      return CopyInto{false, destination, attempt > 0};
    }
    if (err != EEXIST) return std::unexpected(errno_text(err));
    --attempt;  // taken meanwhile: look at what is there now
  }
  return std::unexpected("No free name for " + std::string(name) + " in " + path_to_text(target_dir));
}

void set_copy_read_hook(CopyReadHook hook) { read_hook() = std::move(hook); }

int remove_unfinished_copies(const fs::path& target_dir) {
  int removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(target_dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(kTempPrefix) || !name.ends_with(kTempSuffix)) continue;
    Fd file(::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    // A copy still being written holds its lock.
    if (!file || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  if (removed > 0)
    log::info("loupewise_lib::workflows::copy",
              "Removed " + std::to_string(removed) + " unfinished copies from " + path_to_text(target_dir));
  return removed;
}

std::expected<CopyInto, std::string> copy_with_sidecars(const fs::path& source, const fs::path& target_dir,
                                                        std::string_view name) {
  auto copy = copy_into(source, target_dir, name);
  if (!copy) return copy;
  for (const auto& [sidecar, sidecar_name] : sidecars_to_copy(source, copy->destination)) {
    struct stat st {};
    if (::lstat((target_dir / sidecar_name).c_str(), &st) == 0) continue;
    auto copied = copy_into(sidecar, target_dir, sidecar_name);
    if (!copied)
      log::warn("loupewise_lib::workflows::copy", "Sidecar " + path_to_text(sidecar) + " not copied: " + copied.error());
  }
  return copy;
}

}  // namespace loupewise
