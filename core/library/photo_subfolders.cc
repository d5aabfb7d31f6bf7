#include "library/photo_subfolders.h"

#include <algorithm>
#include <system_error>

#include "app/logging.h"
#include "app/paths.h"
#include "app/file_classify.h"
#include "library/path_text.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "loupewise_lib::commands::folder_scan";

// What one folder holds directly: its photos and the sub-folders to look into.
struct Listing {
  std::int64_t photos = 0;
  std::vector<fs::path> subfolders;  // sorted by name
};

std::expected<Listing, std::string> list_folder(const fs::path& folder) {
  Listing listing;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return std::unexpected(ec.message());
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return std::unexpected(ec.message());
    std::error_code status_ec;
    const fs::file_status status = it->symlink_status(status_ec);
    if (status_ec) continue;  // gone meanwhile
    const std::string name = it->path().filename().native();
    if (fs::is_directory(status)) {
      if (!name.starts_with('.')) listing.subfolders.push_back(it->path());
    } else if (fs::is_regular_file(status) && file_kind_for_name(name) != FileKind::Unsupported) {
      ++listing.photos;
    }
  }
  std::ranges::sort(listing.subfolders);
  return listing;
}

// Looks into `folder` (at `depth` below the root) and the folders below it,
// in path order, adding what it finds to `search`.
void search_below(const fs::path& folder, int depth, int max_depth, SubfolderSearch& search) {
  auto text = catalogue_path_text(folder);
  if (!text) {
    search.unreadable.push_back({escaped_utf8(folder.native()), "The folder name is not valid UTF-8"});
    return;
  }
  auto listing = list_folder(folder);
  if (!listing) {
    log::warn(kTarget, "Cannot read folder " + *text + ": " + listing.error());
    search.unreadable.push_back({*text, listing.error()});
    return;
  }
  if (listing->photos > 0) search.folders.push_back({*text, listing->photos});
  if (depth < max_depth)
    for (const fs::path& sub : listing->subfolders) search_below(sub, depth + 1, max_depth, search);
}

Outcome find_photo_subfolders_command(const Json& args, CommandContext&) {
  auto search = find_photo_subfolders(fs::path(args["path"].get<std::string>()));
  if (!search) return Outcome::failure(search.error());
  Json folders = Json::array();
  for (const PhotoSubfolder& folder : search->folders)
    folders.push_back({{"path", folder.path},
                       {"displayName", std::string(last_component(folder.path).value_or(folder.path))},
                       {"photoCount", folder.photo_count}});
  Json unreadable = Json::array();
  for (const UnreadableSubfolder& folder : search->unreadable)
    unreadable.push_back({{"path", folder.path}, {"error", folder.error}});
  return Outcome::success(
      Json{{"rootPhotoCount", search->root_photo_count}, {"folders", folders}, {"unreadable", unreadable}});
}

}  // namespace

std::expected<SubfolderSearch, std::string> find_photo_subfolders(const fs::path& root, int max_depth) {
  const std::string root_text = path_to_text(root);
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return std::unexpected("Not a directory: " + root_text);
  auto listing = list_folder(root);
  if (!listing) return std::unexpected("Cannot read folder " + root_text + ": " + listing.error());
  SubfolderSearch search;
  search.root_photo_count = listing->photos;
  if (max_depth > 0)
    for (const fs::path& sub : listing->subfolders) search_below(sub, 1, max_depth, search);
  return search;
}

void bind_photo_subfolder_commands(Dispatcher& dispatcher) {
  dispatcher.bind("find_photo_subfolders", find_photo_subfolders_command);
}

}  // namespace loupewise
