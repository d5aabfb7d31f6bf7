#include "workflows/copy_into.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "app/logging.h"
#include "app/paths.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChunk = 1 << 20;
// Copies written side by side.
constexpr std::size_t kInFlight = 3;
// Copies made durable together: bounds the open files and the data
// written before the first rename.
constexpr std::size_t kWindow = 32;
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
// source's permission bits (less the umask) and times. Its write-back is
// started, not waited for: the window it belongs to makes it durable.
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
  ::sync_file_range(temp->fd(), 0, 0, SYNC_FILE_RANGE_WRITE);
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

// One request of a window on its way: its source held open, the attempt
// of its name it stands at, its temporary copy, and its outcome once known.
struct Pending {
  const CopyRequest* request = nullptr;
  Fd source;
  struct stat source_stat {};
  int attempt = 0;
  std::optional<TempCopy> temp;
  std::optional<CopyResult> result;

  void fail(std::string why) {
    temp.reset();
    result = std::unexpected(std::move(why));
  }
};

bool valid_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// Everything up to the durable write: the refusals, a copy found there
// already, or a temporary copy made for the first name that is free now.
void prepare(Pending& p, const fs::path& target_dir) {
  const CopyRequest& request = *p.request;
  if (!valid_name(request.name)) return p.fail("Invalid file name: " + request.name);
  p.source = open_for_reading(request.source);
  if (!p.source) return p.fail(errno_text(errno));
  if (::fstat(p.source.get(), &p.source_stat) != 0) return p.fail(errno_text(errno));
  if (!S_ISREG(p.source_stat.st_mode)) return p.fail("Not a regular file");
  for (; p.attempt < kMaxAttempts; ++p.attempt) {
    const fs::path destination = target_dir / copy_name(request.name, p.attempt);
    struct stat st {};
    if (::lstat(destination.c_str(), &st) != 0) {
      if (errno != ENOENT) return p.fail(errno_text(errno));
      auto written = write_steady_copy(p.source.get(), request.source, p.source_stat, target_dir);
      if (!written) return p.fail(written.error());
      p.temp.emplace(std::move(*written));
      return;
    }
    if (same_contents(p.source.get(), p.source_stat, destination)) {
      p.result = CopyInto{true, destination};
      return;
    }
  }
  p.fail("No free name for " + request.name + " in " + path_to_text(target_dir));
}

// Flushes the window's temporary copies to disk, each by its own fsync
// once all are written (their write-back started as each was written, so
// the flushes overlap). A copy that cannot be flushed fails.
void make_durable(std::vector<Pending>& window) {
  for (Pending& p : window)
    if (p.temp && ::fsync(p.temp->fd()) != 0) p.fail(errno_text(errno));
}

// Renames a durable temporary copy to the free name found, or, when a file
// took that name meanwhile, to the next free one; a file there with the
// same bytes is the copy already there.
CopyResult place_durable(Pending& p, const fs::path& target_dir) {
  for (; p.attempt < kMaxAttempts; ++p.attempt) {
    const fs::path destination = target_dir / copy_name(p.request->name, p.attempt);
    int err = place(p.temp->path(), destination);
    if (err == 0) {
      p.temp->placed();
      return CopyInto{false, destination};
    }
    if (err != EEXIST) return std::unexpected(errno_text(err));
    if (same_contents(p.source.get(), p.source_stat, destination)) return CopyInto{true, destination};
  }
  return std::unexpected("No free name for " + p.request->name + " in " + path_to_text(target_dir));
}

// Runs work(0) … work(n - 1), up to kInFlight at once, this thread among
// them.
void in_flight(std::size_t n, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i; (i = next++) < n;) work(i);
  };
  std::vector<std::jthread> helpers;
  for (std::size_t k = 1; k < std::min(n, kInFlight); ++k) helpers.emplace_back(worker);
  worker();
}

// Copies a window of requests: their temporary copies written side by
// side, all made durable, then each renamed into place in order, then the
// target folder's new names flushed.
std::vector<CopyResult> copy_window(std::span<const CopyRequest> requests, const fs::path& target_dir) {
  std::vector<Pending> window(requests.size());
  for (std::size_t i = 0; i < requests.size(); ++i) window[i].request = &requests[i];
  in_flight(window.size(), [&](std::size_t i) { prepare(window[i], target_dir); });
  make_durable(window);
  std::vector<CopyResult> results;
  results.reserve(window.size());
  bool placed_any = false;
  for (Pending& p : window) {
    if (!p.result) {
      p.result = place_durable(p, target_dir);
      placed_any = placed_any || (*p.result && !(*p.result)->already_there);
    }
    results.push_back(std::move(*p.result));
  }
  Fd target(::open(target_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (placed_any && target && ::fsync(target.get()) != 0)
    log::warn("loupewise_lib::workflows::copy", "Cannot flush " + path_to_text(target_dir) + ": " + errno_text(errno));
  return results;
}

// Copies the sidecars of each copy in `results` beside it (those whose name
// is free in the target), one window for all; a sidecar that cannot be
// copied is logged.
void copy_sidecars(std::span<const CopyRequest> requests, std::span<const CopyResult> results,
                   const fs::path& target_dir) {
  std::vector<CopyRequest> sidecars;
  for (std::size_t i = 0; i < requests.size(); ++i) {
    if (!results[i]) continue;
    for (auto& [sidecar, sidecar_name] : sidecars_to_copy(requests[i].source, results[i]->destination)) {
      struct stat st {};
      if (::lstat((target_dir / sidecar_name).c_str(), &st) != 0) sidecars.push_back({sidecar, sidecar_name});
    }
  }
  const std::vector<CopyResult> copied = copy_window(sidecars, target_dir);
  for (std::size_t i = 0; i < sidecars.size(); ++i)
    if (!copied[i])
      log::warn("loupewise_lib::workflows::copy",
                "Sidecar " + path_to_text(sidecars[i].source) + " not copied: " + copied[i].error());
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
  const CopyRequest request{source, std::string(name)};
  return std::move(copy_window(std::span(&request, 1), target_dir).front());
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

void copy_all_with_sidecars(std::span<const std::optional<CopyRequest>> items, const fs::path& target_dir,
                            const CopyDone& on_done) {
  std::size_t next_done = 0;
  auto done_up_to = [&](std::size_t end, std::span<const CopyResult> results) {
    for (std::size_t copied = 0; next_done < end; ++next_done)
      on_done(next_done, items[next_done] ? &results[copied++] : nullptr);
  };
  for (std::size_t first = 0; first < items.size();) {
    std::vector<CopyRequest> window;
    std::size_t end = first;
    for (; end < items.size() && window.size() < kWindow; ++end)
      if (items[end]) window.push_back(*items[end]);
    const std::vector<CopyResult> results = copy_window(window, target_dir);
    copy_sidecars(window, results, target_dir);
    done_up_to(end, results);
    first = end;
  }
}

std::expected<CopyInto, std::string> copy_with_sidecars(const fs::path& source, const fs::path& target_dir,
                                                        std::string_view name) {
  const std::optional<CopyRequest> item = CopyRequest{source, std::string(name)};
  CopyResult result = std::unexpected(std::string());
  copy_all_with_sidecars(std::span(&item, 1), target_dir, [&](std::size_t, const CopyResult* r) { result = *r; });
  return result;
}

}  // namespace loupewise
