#include "ingest/verified_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/paths.h"
#include "workflows/copy_file_parts.h"

namespace loupewise::ingest {
namespace {

namespace fs = std::filesystem;
using copy_parts::errno_text;
using copy_parts::Fd;
using copy_parts::TempCopy;

constexpr std::size_t kChunk = 4 << 20;  // a multiple of every sector size, for O_DIRECT
constexpr std::size_t kAlign = 4096;

struct FreeDeleter {
  void operator()(char* p) const { std::free(p); }
};
using AlignedBuffer = std::unique_ptr<char, FreeDeleter>;

AlignedBuffer aligned_buffer() {
  void* p = nullptr;
  if (::posix_memalign(&p, kAlign, kChunk) != 0) return nullptr;
  return AlignedBuffer(static_cast<char*>(p));
}

struct HashState {
  XXH3_state_t* state = XXH3_createState();
  HashState() { XXH3_64bits_reset(state); }
  ~HashState() { XXH3_freeState(state); }
  void add(const char* data, std::size_t size) { XXH3_64bits_update(state, data, size); }
  std::uint64_t digest() const { return XXH3_64bits_digest(state); }
};

CopyError destination_error(int err, const fs::path& where) {
  if (err == ENOSPC || err == EDQUOT)
    return {CopyProblem::Full, err, "The destination is full: " + path_to_text(where.parent_path())};
  return {CopyProblem::Destination, err, "Cannot write " + path_to_text(where) + ": " + errno_text(err)};
}

bool cancelled(const CopyControl& control) { return control.cancel && control.cancel->load(); }

// Reads the card file from its start and writes it to the temporary files
// of `targets` (indexes into `temps`), hashing as it goes.
std::expected<std::uint64_t, CopyError> write_pass(int source, const fs::path& source_path,
                                                   std::vector<std::optional<TempCopy>>& temps,
                                                   const std::vector<std::size_t>& targets,
                                                   std::span<const fs::path> destinations, int attempt,
                                                   const CopyControl& control, std::uint64_t& bytes_read,
                                                   char* buffer) {
  HashState hash;
  for (off_t offset = 0;;) {
    if (cancelled(control)) return std::unexpected(CopyError{CopyProblem::Cancelled, 0, "Cancelled"});
    auto got = copy_parts::read_at(source, buffer, kChunk, offset);
    if (!got)
      return std::unexpected(CopyError{CopyProblem::Source, got.error(),
                                       "Cannot read " + path_to_text(source_path) + ": " + errno_text(got.error())});
    if (*got == 0) break;
    hash.add(buffer, *got);
    bytes_read += *got;
    offset += static_cast<off_t>(*got);
    for (std::size_t index : targets) {
      std::span<char> chunk(buffer, *got);
      std::optional<std::vector<char>> changed;
      if (control.tamper) {
        changed.emplace(chunk.begin(), chunk.end());
        control.tamper(source_path, index, attempt, *changed);
        chunk = *changed;
      }
      if (int err = copy_parts::write_all(temps[index]->fd(), chunk.data(), chunk.size()))
        return std::unexpected(destination_error(err, destinations[index]));
    }
    if (control.on_bytes) control.on_bytes(static_cast<std::uint64_t>(offset));
  }
  return hash.digest();
}

// Makes the temporary files of `targets` complete: times, then flushed to
// the medium so that reading them back reads the medium.
std::expected<void, CopyError> finish_temps(std::vector<std::optional<TempCopy>>& temps,
                                            const std::vector<std::size_t>& targets,
                                            std::span<const fs::path> destinations, const struct stat& st) {
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  for (std::size_t index : targets) {
    int fd = temps[index]->fd();
    if (::futimens(fd, times) != 0 || ::fsync(fd) != 0)
      return std::unexpected(destination_error(errno, destinations[index]));
  }
  return {};
}

std::expected<void, CopyError> open_temps(std::vector<std::optional<TempCopy>>& temps,
                                          const std::vector<std::size_t>& targets,
                                          std::span<const fs::path> destinations, const struct stat& st) {
  for (std::size_t index : targets) {
    temps[index].reset();
    auto temp = copy_parts::create_temp_copy(destinations[index].parent_path(), st.st_mode);
    if (!temp)
      return std::unexpected(CopyError{CopyProblem::Destination, 0,
                                       "Cannot write in " + path_to_text(destinations[index].parent_path()) + ": " +
                                           temp.error()});
    temps[index].emplace(std::move(*temp));
  }
  return {};
}

}  // namespace

namespace {

// The hash of the file's bytes, read with O_DIRECT when `direct` is set
// and the file system takes it.
std::expected<std::uint64_t, int> hash_file(const fs::path& path, bool direct) {
  Fd fd(direct ? ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECT) : -1);
  if (!fd) fd = Fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::unexpected(errno);
  AlignedBuffer buffer = aligned_buffer();
  if (!buffer) return std::unexpected(ENOMEM);
  HashState hash;
  // One read per step: after a short read an O_DIRECT offset would no
  // longer be aligned, and a short read that is not a whole number of
  // blocks is the end of the file.
  for (off_t offset = 0;;) {
    ssize_t got = ::pread(fd.get(), buffer.get(), kChunk, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::unexpected(errno);
    if (got == 0) break;
    hash.add(buffer.get(), static_cast<std::size_t>(got));
    offset += got;
    if (got % static_cast<ssize_t>(kAlign) != 0) break;
  }
  return hash.digest();
}

}  // namespace

std::expected<std::uint64_t, int> hash_from_medium(const fs::path& path) {
  Fd cached(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!cached) return std::unexpected(errno);
  ::posix_fadvise(cached.get(), 0, 0, POSIX_FADV_DONTNEED);
  auto hash = hash_file(path, true);
  if (!hash && hash.error() == EINVAL) hash = hash_file(path, false);  // O_DIRECT refused on reading
  ::posix_fadvise(cached.get(), 0, 0, POSIX_FADV_DONTNEED);
  return hash;
}

std::expected<WrittenCopies, CopyError> write_copies(const fs::path& source, std::span<const fs::path> destinations,
                                                     const CopyControl& control) {
  WrittenCopies w;
  w.source_path = source;
  w.destinations.assign(destinations.begin(), destinations.end());
  // Without an access time written back to the card where the system allows.
  w.source = copy_parts::open_for_reading(source, O_NOATIME);
  if (!w.source && errno == EPERM) w.source = copy_parts::open_for_reading(source);
  if (!w.source)
    return std::unexpected(
        CopyError{CopyProblem::Source, errno, "Cannot open " + path_to_text(source) + ": " + errno_text(errno)});
  if (::fstat(w.source.get(), &w.stat) != 0)
    return std::unexpected(CopyError{CopyProblem::Source, errno, "Cannot read " + path_to_text(source)});
  if (!S_ISREG(w.stat.st_mode))
    return std::unexpected(CopyError{CopyProblem::Source, 0, path_to_text(source) + " is not a regular file"});
  ::posix_fadvise(w.source.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  AlignedBuffer buffer = aligned_buffer();
  if (!buffer) return std::unexpected(CopyError{CopyProblem::Destination, ENOMEM, "Out of memory"});

  w.temps.resize(destinations.size());
  std::vector<std::size_t> targets;
  for (std::size_t i = 0; i < destinations.size(); ++i) targets.push_back(i);
  if (auto ok = open_temps(w.temps, targets, destinations, w.stat); !ok) return std::unexpected(ok.error());
  auto hash = write_pass(w.source.get(), source, w.temps, targets, destinations, 0, control, w.done.bytes_read,
                         buffer.get());
  if (!hash) return std::unexpected(hash.error());
  w.done.hash = *hash;
  return w;
}

std::expected<CopyDone, CopyError> finish_copies(WrittenCopies& w, const CopyControl& control) {
  const std::span<const fs::path> destinations = w.destinations;
  std::vector<std::size_t> targets;
  for (std::size_t i = 0; i < destinations.size(); ++i) targets.push_back(i);
  AlignedBuffer buffer;
  for (int attempt = 0;; ++attempt) {
    if (auto ok = finish_temps(w.temps, targets, destinations, w.stat); !ok) return std::unexpected(ok.error());
    std::vector<std::size_t> wrong;
    for (std::size_t index : targets) {
      auto read_back = hash_from_medium(w.temps[index]->path());
      if (!read_back) return std::unexpected(destination_error(read_back.error(), destinations[index]));
      if (*read_back != w.done.hash) wrong.push_back(index);
    }
    if (wrong.empty()) break;
    if (attempt == 1)
      return std::unexpected(CopyError{CopyProblem::Mismatch, 0,
                                       "The copy at " + path_to_text(destinations[wrong.front()]) +
                                           " differs from the card, also when written again"});
    // Written once more from the card, into fresh temporary files.
    w.done.retried += static_cast<int>(wrong.size());
    targets = std::move(wrong);
    if (!buffer) buffer = aligned_buffer();
    if (!buffer) return std::unexpected(CopyError{CopyProblem::Destination, ENOMEM, "Out of memory"});
    if (auto ok = open_temps(w.temps, targets, destinations, w.stat); !ok) return std::unexpected(ok.error());
    auto hash = write_pass(w.source.get(), w.source_path, w.temps, targets, destinations, 1, control,
                           w.done.bytes_read, buffer.get());
    if (!hash) return std::unexpected(hash.error());
    if (*hash != w.done.hash)
      return std::unexpected(CopyError{CopyProblem::Source, EIO, "The card gave other bytes on a second read of " +
                                                                     path_to_text(w.source_path)});
  }
  ::posix_fadvise(w.source.get(), 0, 0, POSIX_FADV_DONTNEED);

  for (std::size_t i = 0; i < destinations.size(); ++i) {
    int err = copy_parts::place(w.temps[i]->path(), destinations[i]);
    if (err == EEXIST)
      return std::unexpected(CopyError{CopyProblem::Taken, err,
                                       path_to_text(destinations[i]) + " appeared meanwhile; nothing was overwritten"});
    if (err != 0) return std::unexpected(destination_error(err, destinations[i]));
    w.temps[i]->placed();
  }
  return w.done;
}

std::expected<CopyDone, CopyError> copy_verified(const fs::path& source, std::span<const fs::path> destinations,
                                                 const CopyControl& control) {
  auto written = write_copies(source, destinations, control);
  if (!written) return std::unexpected(written.error());
  return finish_copies(*written, control);
}

}  // namespace loupewise::ingest
