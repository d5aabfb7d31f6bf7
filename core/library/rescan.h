#pragma once
// A scan of a folder that is already in the library: its stored rows are
// matched with the files found on disk by path, so each file keeps one row
// (with its rating and preview), new files get rows, rows of files that are
// gone are removed together with their cache files, and files replaced
// under the same name get their preview made anew.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalog/sqlite.h"

namespace loupewise {

// One stored row of the folder as the match needs it.
struct StoredAsset {
  std::string id;
  std::string path;  // normalized_path
  std::int64_t size = 0;
  std::string modified_at;
};

// One file the walk found: its path text, size and modified text.
struct FoundFile {
  std::string_view path;
  std::int64_t size = 0;
  std::string_view modified_at;
};

// Reads the folder's rows, grouped by path, the row a path keeps first in
// its group: a rated row before an unrated one, then the most recently
// updated, then the oldest. The caller holds the catalogue lock.
std::expected<std::vector<StoredAsset>, std::string> read_stored_assets(sqlite3* db, const std::string& folder_id);

// What a scan changes in the stored rows.
struct RescanPlan {
  // Indexes into the found paths of files that have no row yet, in order.
  std::vector<std::size_t> new_files;
  // Rows to remove: their file is gone, or another row of the same path
  // is kept.
  std::vector<std::string> removed_ids;
  // Kept rows whose file now has another size or modified time (it was
  // replaced): the row's id and the index of the file.
  std::vector<std::pair<std::string, std::size_t>> changed;
};

// Matches `stored` (grouped as read_stored_assets gives them) with the
// files the walk found. A path found twice gets one new row at most.
RescanPlan plan_rescan(const std::vector<StoredAsset>& stored, const std::vector<FoundFile>& found);

// Carries out the plan's removals and changes in one transaction: removed
// rows are deleted (their EXIF rows go with them); each changed row gets
// its file's new size and modified time and its preview goes back to
// pending (the cached one shows the old file), its rating kept. Nothing is
// changed when a statement fails; the error names what failed ("Failed to
// remove missing assets: …", "Failed to update changed assets: …"). The
// caller holds the catalogue lock.
std::expected<void, std::string> apply_rescan_plan(sqlite3* db, const RescanPlan& plan,
                                                   const std::vector<FoundFile>& found);

// Deletes the preview cache files of removed or changed assets: the preview
// and thumbnail ("{id}.jpg") and the EXIF file ("{id}.json") under
// `cache_root`. Only files named after the id inside the cache's own
// folders are touched (a JPEG's stored preview path is the photo itself).
// Files that are missing or cannot be deleted are skipped; returns how many
// were deleted.
std::int64_t delete_cache_files(const std::filesystem::path& cache_root, const std::vector<std::string>& ids);

}  // namespace loupewise
