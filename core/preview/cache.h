#pragma once
// The preview cache on disk: data folder / "cache" with the folders
// "thumbnails", "previews" (asset id + ".jpg"), "exif" (asset id +
// ".json") and "cells" (the grid's cell pictures, named by the preview they
// were made from). A file is written under a hidden temporary name and
// renamed into place when whole, so a reader never sees a partial file.
#include <array>
#include <cstdint>
#include <ctime>
#include <expected>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/host.h"
#include "app/records.h"
#include "preview/jpeg_scan.h"

namespace loupewise::preview {

// The cache folders, in the order they are created and emptied.
inline constexpr std::array<const char*, 4> kCacheFolders{"thumbnails", "previews", "exif", "cells"};
// The cache folders whose files are named by asset id.
inline constexpr std::array<const char*, 3> kAssetCacheFolders{"thumbnails", "previews", "exif"};

// app data directory / "loupewise" / "cache".
std::filesystem::path cache_root_for(const std::filesystem::path& app_data_dir);

// What the cache knows of one preview file.
struct CacheEntry {
  std::uint64_t bytes = 0;
  // When the preview was last shown (its file's access time; a new file
  // counts as shown when written).
  std::timespec shown{};
};

// A preview the cache removed: its asset and the path text it had.
struct EvictedPreview {
  std::string asset_id;
  std::string path;
};

// The cache root handle: empty until initialize() succeeds. Its lock guards
// only the bookkeeping (the root, the index of previews, the renames into
// place); the bytes are written outside it.
class CacheRoot {
 public:
  // Creates the root's folders (all missing parents too), removes temporary
  // files an earlier run left, reads the previews into the index, logs
  // "Preview cache initialized at {root}" and stores the root. Errors: "App
  // data dir error: …", "Failed to create cache dir {name}: …" (the handle
  // stays empty).
  std::expected<void, std::string> initialize(Host& host);

  // Writes previews/{asset id}.jpg and returns its path as text. On success
  // `then` runs with that text while the handle is held, so a result handed
  // on names a file in place. Errors: "Cache not initialized", "Cache write
  // error: {io error}"; nothing of a failed write is left on disk.
  std::expected<std::string, std::string> write_preview(const std::string& asset_id, Bytes jpeg,
                                                        const std::function<void(const std::string&)>& then);

  // Writes exif/{asset id}.json; on success runs `then` while the handle is
  // held. Errors: "Cache not initialized", "EXIF cache write error: …";
  // nothing of a failed write is left on disk.
  std::expected<void, std::string> write_exif(const std::string& asset_id, const std::string& json,
                                              const std::function<void()>& then);

  // Records that the asset's preview is shown now (in the index and as its
  // file's access time). An asset without a preview file is left alone.
  void mark_shown(const std::string& asset_id);

  // The bytes of the cell picture cells/{name}, when it is there; it then
  // counts as used now.
  std::optional<std::string> read_cell(const std::string& name);

  // Writes cells/{name}. While previews and cells then take more than the
  // limit, the least recently used other cells go (never a preview: those
  // go with the next preview written). Errors: "Cache not initialized",
  // "Cell write error: {io error}"; nothing of a failed write is left.
  std::expected<void, std::string> write_cell(const std::string& name, Bytes jpeg);

  // The size limit of previews and cells together, in bytes
  // (kDefaultPreviewCacheLimitBytes until set).
  void set_limit(std::uint64_t bytes);

  // While previews and cells take more than the limit, deletes the least
  // recently shown or used of them; answers the previews that went. The
  // index is read again from disk first, so files removed behind the
  // cache's back count no more.
  std::vector<EvictedPreview> evict_over_limit();

  // The bytes the indexed previews and cells take, and one preview's entry
  // (tests, reports).
  std::uint64_t preview_bytes() const;
  std::uint64_t cell_bytes() const;
  std::optional<CacheEntry> entry(const std::string& asset_id) const;

 private:
  // Writes `bytes` under a temporary name in root / `folder`, then, holding
  // the lock, renames it to `name` and runs `placed` with its path. Errors
  // start with `error_prefix`; nothing of a failed write stays.
  std::expected<void, std::string> place_file(const char* folder, const std::string& name, Bytes bytes,
                                              std::string_view error_prefix,
                                              const std::function<void(const std::filesystem::path&)>& placed);
  // The files of one folder the index keeps: name (without suffix) to entry.
  struct Folder {
    const char* name;
    std::map<std::string, CacheEntry> files;
    std::uint64_t bytes = 0;
  };
  void reindex_locked();
  bool over_limit_locked() const { return previews_.bytes + cells_.bytes > limit_bytes_; }
  void remove_cell_locked(const std::string& name);

  mutable std::mutex mutex_;
  std::optional<std::filesystem::path> root_;
  Folder previews_{"previews", {}};
  Folder cells_{"cells", {}};
  std::uint64_t limit_bytes_ = kDefaultPreviewCacheLimitBytes;
};

}  // namespace loupewise::preview
