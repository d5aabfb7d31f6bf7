#include "library/rescan.h"

#include <string_view>
#include <system_error>
#include <unordered_set>

#include "preview/cache.h"

namespace loupewise {

std::expected<std::vector<StoredAsset>, std::string> read_stored_assets(sqlite3* db, const std::string& folder_id) {
  sql::Statement q(db,
                   "SELECT id, normalized_path FROM photo_assets WHERE folder_id = ?1\n"
                   "ORDER BY normalized_path, rating_tag != 'none' DESC, updated_at DESC, rowid");
  if (!q.ok()) return std::unexpected(q.error());
  q.bind(1, std::string_view(folder_id));
  std::vector<StoredAsset> rows;
  while (true) {
    auto row = q.step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    rows.push_back({q.text(0), q.text(1)});
  }
  return rows;
}

RescanPlan plan_rescan(const std::vector<StoredAsset>& stored, const std::vector<std::string>& found_paths) {
  std::unordered_set<std::string_view> found(found_paths.begin(), found_paths.end());
  std::unordered_set<std::string_view> kept;
  RescanPlan plan;
  for (const StoredAsset& row : stored) {
    // The first row of a path that is still on disk stays; any other goes.
    if (found.contains(row.path) && kept.insert(row.path).second) continue;
    plan.removed_ids.push_back(row.id);
  }
  for (std::size_t i = 0; i < found_paths.size(); ++i) {
    if (kept.insert(found_paths[i]).second) plan.new_files.push_back(i);
  }
  return plan;
}

std::expected<void, std::string> delete_assets(sqlite3* db, const std::vector<std::string>& ids) {
  if (ids.empty()) return {};
  if (auto ok = sql::exec(db, "BEGIN"); !ok) return std::unexpected(ok.error());
  sql::Statement remove(db, "DELETE FROM photo_assets WHERE id = ?1");
  std::expected<void, std::string> outcome;
  if (!remove.ok()) outcome = std::unexpected(remove.error());
  for (std::size_t i = 0; outcome && i < ids.size(); ++i) {
    remove.bind(1, std::string_view(ids[i]));
    outcome = remove.run();
    remove.reset();
  }
  if (outcome) {
    if (auto ok = sql::exec(db, "COMMIT"); !ok) outcome = std::unexpected(ok.error());
  }
  if (!outcome && sqlite3_get_autocommit(db) == 0) (void)sql::exec(db, "ROLLBACK");
  return outcome;
}

std::int64_t delete_cache_files(const std::filesystem::path& cache_root, const std::vector<std::string>& ids) {
  std::int64_t deleted = 0;
  for (const std::string& id : ids) {
    // Catalogue ids are UUIDs; anything that could step out of the folder is left alone.
    if (id.empty() || id.find('/') != std::string::npos || id == "..") continue;
    for (const char* folder : preview::kCacheFolders) {
      const std::string_view suffix = std::string_view(folder) == "exif" ? ".json" : ".jpg";
      std::error_code ec;
      if (std::filesystem::remove(cache_root / folder / (id + std::string(suffix)), ec)) ++deleted;
    }
  }
  return deleted;
}

}  // namespace loupewise
