#include "workflows/copy_into.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "app/logging.h"
#include "app/paths.h"
#include "workflows/file_ops.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kChunk = 1 << 20;
// Beyond this many taken names the copy gives up rather than walk on.
constexpr int kMaxAttempts = 10000;

using file_ops::errno_text;
using file_ops::Fd;
using file_ops::open_for_reading;
using file_ops::place;
using file_ops::read_at;
using file_ops::TempFile;
using file_ops::write_all;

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

CopyReadHook& read_hook() {
  static CopyReadHook hook;
  return hook;
}

bool same_version(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Writes the whole source into a new hidden file in `target_dir`, with the
// source's permission bits (less the umask) and times, flushed to disk.
std::expected<TempFile, std::string> write_temp_copy(int source, const fs::path& source_path,
                                                     const struct stat& source_stat, const fs::path& target_dir) {
  auto temp = file_ops::create_temp_file(target_dir, source_stat.st_mode);
  if (!temp) return std::unexpected(temp.error());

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
std::expected<TempFile, std::string> write_steady_copy(int source, const fs::path& source_path,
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

  std::optional<TempFile> temp;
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
      return CopyInto{false, destination};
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
    if (!file_ops::is_temp_name(name)) continue;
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
