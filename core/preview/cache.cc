#include "preview/cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "app/file_io.h"
#include "app/logging.h"
#include "app/paths.h"
#include "catalog/connection.h"

namespace loupewise::preview {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "loupewise_lib::preview::cache";
constexpr std::string_view kTempSuffix = ".part";

std::string errno_text(int code) { return std::string(std::strerror(code)); }

// A hidden name beside `final_name` that no other writer of this process
// uses: ".{final name}.{pid}-{counter}.part".
fs::path temp_path_for(const fs::path& folder, const std::string& final_name) {
  static std::atomic<std::uint64_t> counter{0};
  return folder / ("." + final_name + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
                   std::string(kTempSuffix));
}

// Writes all of `bytes` into a new file at `path`; on any failure the file
// is removed and the operating system's text returned.
std::expected<void, std::string> write_new_file(const fs::path& path, Bytes bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(errno_text(errno));
  auto fail = [&](int code) -> std::expected<void, std::string> {
    ::close(fd);
    ::unlink(path.c_str());
    return std::unexpected(errno_text(code));
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    done += static_cast<std::size_t>(put);
  }
  if (::close(fd) != 0) {
    int code = errno;
    ::unlink(path.c_str());
    return std::unexpected(errno_text(code));
  }
  return {};
}

bool is_temp_name(const std::string& name) {
  return name.size() > kTempSuffix.size() + 1 && name.front() == '.' && name.ends_with(kTempSuffix);
}

// Removes the temporary files an interrupted run left in `folder`.
void remove_leftovers(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code remove_ec;
    if (is_temp_name(it->path().filename().string())) fs::remove(it->path(), remove_ec);
  }
}

std::timespec now_realtime() {
  std::timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

bool earlier(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec != b.tv_sec ? a.tv_sec < b.tv_sec : a.tv_nsec < b.tv_nsec;
}

// Sets the access time of the file at `path` to `when`, so the order of use
// survives a restart.
void touch_access(const fs::path& path, const std::timespec& when) {
  const struct timespec times[2] = {when, {0, UTIME_OMIT}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

// The ".jpg" files of `folder` by name (without the suffix when
// `strip_suffix`), with their sizes and access times.
std::map<std::string, CacheEntry> jpegs_in(const fs::path& folder, bool strip_suffix) {
  std::map<std::string, CacheEntry> files;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    struct stat st {};
    if (!name.ends_with(".jpg") || is_temp_name(name) || ::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    files[strip_suffix ? name.substr(0, name.size() - 4) : name] = {static_cast<std::uint64_t>(st.st_size), st.st_atim};
  }
  return files;
}

}  // namespace

fs::path cache_root_for(const fs::path& app_data_dir) { return data_folder(app_data_dir) / "cache"; }

std::expected<void, std::string> CacheRoot::initialize(Host& host) {
  auto app_dir = host.app_data_dir();
  if (!app_dir) return std::unexpected("App data dir error: " + app_dir.error());
  auto root = cache_root_for(*app_dir);
  for (const char* name : kCacheFolders) {
    std::error_code ec;
    fs::create_directories(root / name, ec);
    if (ec) return std::unexpected(std::string("Failed to create cache dir ") + name + ": " + ec.message());
  }
  for (const char* name : kCacheFolders) remove_leftovers(root / name);
  log::info(kTarget, "Preview cache initialized at " + path_to_text(root));
  std::lock_guard lock(mutex_);
  root_ = root;
  reindex_locked();
  return {};
}

std::expected<void, std::string> CacheRoot::place_file(const char* folder_name, const std::string& name, Bytes bytes,
                                                       std::string_view error_prefix,
                                                       const std::function<void(const fs::path&)>& placed) {
  std::optional<fs::path> root;
  {
    std::lock_guard lock(mutex_);
    root = root_;
  }
  if (!root) return std::unexpected("Cache not initialized");
  const fs::path folder = *root / folder_name;
  const fs::path temp = temp_path_for(folder, name);
  if (auto ok = write_new_file(temp, bytes); !ok) return std::unexpected(std::string(error_prefix) + ok.error());

  const fs::path path = folder / name;
  std::lock_guard lock(mutex_);
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int code = errno;
    ::unlink(temp.c_str());
    return std::unexpected(std::string(error_prefix) + errno_text(code));
  }
  placed(path);
  return {};
}

std::expected<std::string, std::string> CacheRoot::write_preview(const std::string& asset_id, Bytes jpeg,
                                                                 const std::function<void(const std::string&)>& then) {
  std::string text;
  auto placed = place_file("previews", asset_id + ".jpg", jpeg, "Cache write error: ", [&](const fs::path& path) {
    auto& entry = previews_.files[asset_id];
    previews_.bytes += jpeg.size() - entry.bytes;
    entry = {jpeg.size(), now_realtime()};
    text = path_to_text(path);
    if (then) then(text);
  });
  if (!placed) return std::unexpected(placed.error());
  return text;
}

std::expected<void, std::string> CacheRoot::write_exif(const std::string& asset_id, const std::string& json,
                                                       const std::function<void()>& then) {
  Bytes bytes(reinterpret_cast<const std::uint8_t*>(json.data()), json.size());
  return place_file("exif", asset_id + ".json", bytes, "EXIF cache write error: ", [&](const fs::path&) {
    if (then) then();
  });
}

void CacheRoot::mark_shown(const std::string& asset_id) {
  std::lock_guard lock(mutex_);
  auto found = previews_.files.find(asset_id);
  if (!root_ || found == previews_.files.end()) return;
  found->second.shown = now_realtime();
  touch_access(*root_ / "previews" / (asset_id + ".jpg"), found->second.shown);
}

std::optional<std::string> CacheRoot::read_cell(const std::string& name) {
  std::optional<fs::path> root;
  {
    std::lock_guard lock(mutex_);
    root = root_;
  }
  if (!root) return std::nullopt;
  const fs::path path = *root / "cells" / name;
  auto bytes = read_file_text(path);
  std::lock_guard lock(mutex_);
  if (!bytes) {
    // Cleared or evicted behind the index's back.
    remove_cell_locked(name);
    return std::nullopt;
  }
  auto& entry = cells_.files[name];
  cells_.bytes += bytes->size() - entry.bytes;
  entry = {bytes->size(), now_realtime()};
  touch_access(path, entry.shown);
  return std::move(*bytes);
}

std::expected<void, std::string> CacheRoot::write_cell(const std::string& name, Bytes jpeg) {
  return place_file("cells", name, jpeg, "Cell write error: ", [&](const fs::path&) {
    auto& entry = cells_.files[name];
    cells_.bytes += jpeg.size() - entry.bytes;
    entry = {jpeg.size(), now_realtime()};
    if (!over_limit_locked()) return;
    std::vector<std::pair<std::timespec, std::string>> order;
    for (const auto& [other, kept] : cells_.files)
      if (other != name) order.emplace_back(kept.shown, other);
    std::ranges::sort(order, [](const auto& a, const auto& b) { return earlier(a.first, b.first); });
    for (const auto& [used, other] : order) {
      if (!over_limit_locked()) break;
      std::error_code ec;
      fs::remove(*root_ / "cells" / other, ec);
      remove_cell_locked(other);
    }
  });
}

void CacheRoot::set_limit(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  limit_bytes_ = bytes;
}

std::vector<EvictedPreview> CacheRoot::evict_over_limit() {
  std::vector<EvictedPreview> evicted;
  std::lock_guard lock(mutex_);
  if (!root_ || !over_limit_locked()) return evicted;
  reindex_locked();
  if (!over_limit_locked()) return evicted;
  struct Candidate {
    std::timespec used;
    bool cell;
    std::string name;
  };
  std::vector<Candidate> order;
  order.reserve(previews_.files.size() + cells_.files.size());
  for (const auto& [id, entry] : previews_.files) order.push_back({entry.shown, false, id});
  for (const auto& [name, entry] : cells_.files) order.push_back({entry.shown, true, name});
  std::ranges::sort(order, [](const Candidate& a, const Candidate& b) { return earlier(a.used, b.used); });
  std::size_t cells_removed = 0;
  for (const Candidate& candidate : order) {
    if (!over_limit_locked()) break;
    std::error_code ec;
    if (candidate.cell) {
      fs::remove(*root_ / "cells" / candidate.name, ec);
      remove_cell_locked(candidate.name);
      ++cells_removed;
      continue;
    }
    const std::string& id = candidate.name;
    const fs::path path = *root_ / "previews" / (id + ".jpg");
    fs::remove(path, ec);
    fs::remove(*root_ / "exif" / (id + ".json"), ec);
    previews_.bytes -= previews_.files[id].bytes;
    previews_.files.erase(id);
    evicted.push_back({id, path_to_text(path)});
  }
  log::info(kTarget, "Removed " + std::to_string(evicted.size()) + " least recently shown previews and " +
                         std::to_string(cells_removed) + " cell pictures to keep the cache within its limit");
  return evicted;
}

std::uint64_t CacheRoot::preview_bytes() const {
  std::lock_guard lock(mutex_);
  return previews_.bytes;
}

std::uint64_t CacheRoot::cell_bytes() const {
  std::lock_guard lock(mutex_);
  return cells_.bytes;
}

std::optional<CacheEntry> CacheRoot::entry(const std::string& asset_id) const {
  std::lock_guard lock(mutex_);
  auto found = previews_.files.find(asset_id);
  if (found == previews_.files.end()) return std::nullopt;
  return found->second;
}

void CacheRoot::reindex_locked() {
  for (auto [folder, strip_suffix] : {std::pair{&previews_, true}, std::pair{&cells_, false}}) {
    folder->files = jpegs_in(*root_ / folder->name, strip_suffix);
    folder->bytes = 0;
    for (const auto& [name, entry] : folder->files) folder->bytes += entry.bytes;
  }
}

void CacheRoot::remove_cell_locked(const std::string& name) {
  auto found = cells_.files.find(name);
  if (found == cells_.files.end()) return;
  cells_.bytes -= found->second.bytes;
  cells_.files.erase(found);
}

}  // namespace loupewise::preview
