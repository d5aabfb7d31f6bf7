#pragma once
// Which files the asset scheme serves: files in the preview cache's
// thumbnail and preview folders, and photo files the catalogue holds. The
// page can read nothing else on the machine through it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace loupewise {
class DbState;
}

namespace loupewise::shell {

class AssetAccess {
 public:
  // `cache_root`: the preview cache folder (its "thumbnails" and "previews"
  // folders are served); `db`: the catalogue, read through its read-only
  // connections on every request, so a photo removed from the library stops
  // being served at once.
  AssetAccess(std::filesystem::path cache_root, std::shared_ptr<DbState> db);

  // The file to open for the page's absolute `path` (bytes as the system
  // gives them), its symbolic links resolved, when it may be served:
  // the resolved file lies directly in a cache folder, or the path or the
  // resolved file is a catalogued photo. Nothing for anything else: a
  // relative path, one with "." or ".." parts, a missing file, a file
  // elsewhere. A refusal is logged at debug level, without the path.
  std::optional<std::filesystem::path> servable(const std::string& path) const;

 private:
  bool catalogued(const std::string& path, const std::string& resolved) const;

  std::filesystem::path cache_root_;
  std::shared_ptr<DbState> db_;
};

}  // namespace loupewise::shell
