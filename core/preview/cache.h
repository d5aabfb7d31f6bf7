#pragma once
// The preview cache on disk: data folder / "cache" with the folders
// "thumbnails", "previews" (asset id + ".jpg") and "exif" (asset id +
// ".json"). Files are written whole, in place.
#include <array>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "app/host.h"
#include "preview/jpeg_scan.h"

namespace loupewise::preview {

// The cache folders, in the order they are created and emptied.
inline constexpr std::array<const char*, 3> kCacheFolders{"thumbnails", "previews", "exif"};

// app data directory / "loupewise" / "cache".
std::filesystem::path cache_root_for(const std::filesystem::path& app_data_dir);

// The cache root handle: empty until initialize() succeeds. Every write
// holds it for the whole write.
class CacheRoot {
 public:
  // Creates the root's folders (all missing parents too), logs "Preview
  // cache initialized at {root}" and stores the root. Errors: "App data dir
  // error: …", "Failed to create cache dir {name}: …" (the handle stays empty).
  std::expected<void, std::string> initialize(Host& host);

  // Writes previews/{asset id}.jpg and returns its path as text. On success
  // `then` runs with that text while the handle is still held. Errors:
  // "Cache not initialized", "Cache write error: {io error}".
  std::expected<std::string, std::string> write_preview(const std::string& asset_id, Bytes jpeg,
                                                        const std::function<void(const std::string&)>& then);

  // Writes exif/{asset id}.json; on success runs `then` while the handle is
  // still held. Errors: "Cache not initialized", "EXIF cache write error: …".
  std::expected<void, std::string> write_exif(const std::string& asset_id, const std::string& json,
                                              const std::function<void()>& then);

 private:
  std::mutex mutex_;
  std::optional<std::filesystem::path> root_;
};

}  // namespace loupewise::preview
