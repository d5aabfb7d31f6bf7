#include "workflows/copy_into.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/logging.h"
#include "app/paths.h"
#include "workflows/copy_file_parts.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;
using copy_parts::errno_text;
using copy_parts::Fd;
using copy_parts::TempCopy;
using copy_parts::kTempPrefix;
using copy_parts::kTempSuffix;
using copy_parts::open_for_reading;
using copy_parts::place;
using copy_parts::same_contents;
using copy_parts::write_steady_copy;

// Copies written side by side.
constexpr std::size_t kInFlight = 3;
// Copies made durable together: bounds the open files and the data
// written before the first rename. (Windows of 256 MiB made the export of
// 24 MB files a quarter slower: each window waits for its last flush.)
constexpr std::size_t kWindowFiles = 32;
// Beyond this many taken names the copy gives up rather than walk on.
constexpr int kMaxAttempts = 10000;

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
      return CopyInto{false, destination, p.attempt > 0};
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
  for (std::size_t end = 0; end < items.size();) {
    std::vector<CopyRequest> window;
    for (; end < items.size() && window.size() < kWindowFiles; ++end)
      if (items[end]) window.push_back(*items[end]);
    const std::vector<CopyResult> results = copy_window(window, target_dir);
    copy_sidecars(window, results, target_dir);
    done_up_to(end, results);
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
