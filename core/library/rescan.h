#pragma once
// Matching a folder's stored rows with the files a scan found on disk, by
// path: each file keeps one row (with its rating and preview), new files get
// rows, files replaced under the same name get their preview made anew, and
// rows whose file was not found or could not be read stay, marked missing or
// unreadable. A scan removes no row but the extra copies of a path that an
// earlier version stored twice.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/records.h"
#include "catalog/sqlite.h"

namespace loupewise {

// One stored row of the folder as the match needs it.
struct StoredAsset {
  std::string id;
  std::string path;  // normalized_path
  std::int64_t size = 0;
  std::string modified_at;
  FileState file_state = FileState::Present;
  std::optional<std::string> file_error;
};

// One entry the walk found: its path text, size and modified text, why it
// cannot be read (empty when it can) and whether it holds a photo at all
// (an entry that does not only marks its stored row unreadable).
struct FoundFile {
  std::string_view path;
  std::int64_t size = 0;
  std::string_view modified_at;
  std::string_view problem;
  bool photo = true;
};

// Reads the folder's rows, grouped by path, the row a path keeps first in
// its group: a rated row before an unrated one, then the most recently
// updated, then the oldest. The caller holds the catalogue lock.
std::expected<std::vector<StoredAsset>, std::string> read_stored_assets(sqlite3* db, const std::string& folder_id);

// A kept row whose file state changes.
struct StateChange {
  std::string id;
  FileState state;
  std::optional<std::string> error;
};

// What a scan changes in the stored rows.
struct RescanPlan {
  // Indexes into the found entries that get a new row, in order: photos
  // with no row yet, readable or not.
  std::vector<std::size_t> new_files;
  // Extra rows of a path whose first row is kept.
  std::vector<std::string> duplicate_ids;
  // Kept rows whose readable file now has another size or modified time (it
  // was replaced): the row's id and the index of the file.
  std::vector<std::pair<std::string, std::size_t>> changed;
  // Kept rows that become present, missing or unreadable, or stay
  // unreadable for another reason.
  std::vector<StateChange> states;
};

// Matches `stored` (grouped as read_stored_assets gives them) with the
// entries the walk found. A path found twice gets one new row at most.
RescanPlan plan_rescan(const std::vector<StoredAsset>& stored, const std::vector<FoundFile>& found);

// Carries out the plan's removals, changes and file states: duplicate rows
// are deleted (their EXIF rows go with them); each changed row gets its
// file's new size and modified time and its preview goes back to pending
// (the cached one shows the old file), its rating kept. The caller holds the
// catalogue lock and the transaction that makes the scan's store phase all
// or nothing; the error names what failed ("Failed to remove duplicate
// assets: …", "Failed to update changed assets: …", "Failed to update file
// states: …").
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
