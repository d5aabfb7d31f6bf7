#include "preview/cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "app/logging.h"
#include "app/paths.h"
#include "catalog/connection.h"

namespace loupewise::preview {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::preview::cache";

// Creates or truncates `path` and writes all of `bytes`; the error is the
// operating system's text.
std::expected<void, std::string> write_whole(const std::filesystem::path& path, Bytes bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      int code = errno;
      ::close(fd);
      return std::unexpected(std::string(std::strerror(code)));
    }
    done += static_cast<std::size_t>(put);
  }
  if (::close(fd) != 0) return std::unexpected(std::string(std::strerror(errno)));
  return {};
}

}  // namespace

std::filesystem::path cache_root_for(const std::filesystem::path& app_data_dir) {
  return data_folder(app_data_dir) / "cache";
}

std::expected<void, std::string> CacheRoot::initialize(Host& host) {
  auto app_dir = host.app_data_dir();
  if (!app_dir) return std::unexpected("App data dir error: " + app_dir.error());
  auto root = cache_root_for(*app_dir);
  for (const char* name : kCacheFolders) {
    std::error_code ec;
    std::filesystem::create_directories(root / name, ec);
    if (ec) return std::unexpected(std::string("Failed to create cache dir ") + name + ": " + ec.message());
  }
  log::info(kTarget, "Preview cache initialized at " + path_to_text(root));
  std::lock_guard lock(mutex_);
  root_ = root;
  return {};
}

std::expected<std::string, std::string> CacheRoot::write_preview(const std::string& asset_id, Bytes jpeg,
                                                                 const std::function<void(const std::string&)>& then) {
  std::lock_guard lock(mutex_);
  if (!root_) return std::unexpected("Cache not initialized");
  auto path = *root_ / "previews" / (asset_id + ".jpg");
  if (auto ok = write_whole(path, jpeg); !ok) return std::unexpected("Cache write error: " + ok.error());
  std::string text = path_to_text(path);
  if (then) then(text);
  return text;
}

std::expected<void, std::string> CacheRoot::write_exif(const std::string& asset_id, const std::string& json,
                                                       const std::function<void()>& then) {
  std::lock_guard lock(mutex_);
  if (!root_) return std::unexpected("Cache not initialized");
  auto path = *root_ / "exif" / (asset_id + ".json");
  Bytes bytes(reinterpret_cast<const std::uint8_t*>(json.data()), json.size());
  if (auto ok = write_whole(path, bytes); !ok) return std::unexpected("EXIF cache write error: " + ok.error());
  if (then) then();
  return {};
}

}  // namespace loupewise::preview
