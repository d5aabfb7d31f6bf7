#include "preview/cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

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
    record_locked(asset_id, jpeg.size());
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
  auto found = previews_.find(asset_id);
  if (!root_ || found == previews_.end()) return;
  std::timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  found->second.shown = now;
  // Kept on the file too, so the order survives a restart.
  const struct timespec times[2] = {now, {0, UTIME_OMIT}};
  ::utimensat(AT_FDCWD, (*root_ / "previews" / (asset_id + ".jpg")).c_str(), times, 0);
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
  std::vector<std::pair<std::timespec, std::string>> order;
  order.reserve(previews_.size());
  for (const auto& [id, entry] : previews_) order.emplace_back(entry.shown, id);
  std::ranges::sort(order, [](const auto& a, const auto& b) {
    return a.first.tv_sec != b.first.tv_sec ? a.first.tv_sec < b.first.tv_sec : a.first.tv_nsec < b.first.tv_nsec;
  });
  for (const auto& [shown, id] : order) {
    if (!over_limit_locked()) break;
    std::error_code ec;
    const fs::path path = *root_ / "previews" / (id + ".jpg");
    fs::remove(path, ec);
    fs::remove(*root_ / "exif" / (id + ".json"), ec);
    total_bytes_ -= previews_[id].bytes;
    previews_.erase(id);
    evicted.push_back({id, path_to_text(path)});
  }
  log::info(kTarget, "Removed " + std::to_string(evicted.size()) +
                         " least recently shown previews to keep the cache within its limit");
  return evicted;
}

std::uint64_t CacheRoot::preview_bytes() const {
  std::lock_guard lock(mutex_);
  return total_bytes_;
}

std::optional<CacheEntry> CacheRoot::entry(const std::string& asset_id) const {
  std::lock_guard lock(mutex_);
  auto found = previews_.find(asset_id);
  if (found == previews_.end()) return std::nullopt;
  return found->second;
}

void CacheRoot::reindex_locked() {
  previews_.clear();
  total_bytes_ = 0;
  std::error_code ec;
  for (fs::directory_iterator it(*root_ / "previews", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    struct stat st {};
    if (!name.ends_with(".jpg") || is_temp_name(name) || ::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
      continue;
    previews_[name.substr(0, name.size() - 4)] = {static_cast<std::uint64_t>(st.st_size), st.st_atim};
    total_bytes_ += static_cast<std::uint64_t>(st.st_size);
  }
}

void CacheRoot::record_locked(const std::string& asset_id, std::uint64_t bytes) {
  std::timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  auto [it, added] = previews_.try_emplace(asset_id);
  if (!added) total_bytes_ -= it->second.bytes;
  it->second = {bytes, now};
  total_bytes_ += bytes;
}

}  // namespace loupewise::preview
