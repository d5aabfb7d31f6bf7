#include "web/asset_access.h"

#include "app/logging.h"
#include "library/photo_files.h"

namespace loupewise::shell {
namespace {

constexpr std::string_view kLog = "loupewise::asset_access";
constexpr const char* kServedCacheFolders[] = {"thumbnails", "previews"};

// An absolute path without "." or ".." parts: the only kind the page names.
bool plain_absolute(const std::filesystem::path& path) {
  if (!path.is_absolute()) return false;
  for (const auto& part : path)
    if (part == "." || part == "..") return false;
  return true;
}

std::optional<std::filesystem::path> refused(std::string_view why) {
  log::debug(kLog, std::string("An asset request was refused: ") + std::string(why));
  return std::nullopt;
}

}  // namespace

AssetAccess::AssetAccess(std::filesystem::path cache_root, std::shared_ptr<DbState> db)
    : cache_root_(std::move(cache_root)), db_(std::move(db)) {}

std::optional<std::filesystem::path> AssetAccess::servable(const std::string& path) const {
  const std::filesystem::path asked(path);
  if (path.empty() || !plain_absolute(asked)) return refused("the path is not a plain absolute path");
  std::error_code error;
  const auto resolved = std::filesystem::canonical(asked, error);
  if (error) return refused("no such file");
  for (const char* folder : kServedCacheFolders) {
    const auto cache_folder = std::filesystem::canonical(cache_root_ / folder, error);
    if (!error && resolved.parent_path() == cache_folder) return resolved;
  }
  if (catalogued(path, resolved.string())) return resolved;
  return refused("the file is neither cached nor in the library");
}

bool AssetAccess::catalogued(const std::string& path, const std::string& resolved) const {
  if (!db_) return false;
  auto held = is_library_photo(*db_, path, resolved);
  if (!held) {
    log::warn(kLog, "The library cannot be read to check an asset request: " + held.error());
    return false;
  }
  return *held;
}

}  // namespace loupewise::shell
