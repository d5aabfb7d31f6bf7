#include "library/rescan.h"

#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "catalog/sqlite.h"
#include "preview/cache.h"

namespace loupewise {

std::expected<std::vector<StoredAsset>, std::string> read_stored_assets(sqlite3* db, const std::string& folder_id) {
  sql::Statement q(db,
                   "SELECT id, normalized_path, file_size, modified_at FROM photo_assets WHERE folder_id = ?1\n"
                   "ORDER BY normalized_path, rating_tag != 'none' DESC, updated_at DESC, rowid");
  if (!q.ok()) return std::unexpected(q.error());
  q.bind(1, std::string_view(folder_id));
  std::vector<StoredAsset> rows;
  while (true) {
    auto row = q.step();
    if (!row) return std::unexpected(row.error());
    if (!*row) break;
    rows.push_back({q.text(0), q.text(1), q.int64(2), q.text(3)});
  }
  return rows;
}

RescanPlan plan_rescan(const std::vector<StoredAsset>& stored, const std::vector<FoundFile>& found) {
  std::unordered_map<std::string_view, std::size_t> found_at;
  for (std::size_t i = 0; i < found.size(); ++i) found_at.emplace(found[i].path, i);
  std::unordered_set<std::string_view> kept;
  RescanPlan plan;
  for (const StoredAsset& row : stored) {
    // The first row of a path that is still on disk stays; any other goes.
    auto at = found_at.find(row.path);
    if (at == found_at.end() || !kept.insert(row.path).second) {
      plan.removed_ids.push_back(row.id);
      continue;
    }
    const FoundFile& file = found[at->second];
    if (file.size != row.size || file.modified_at != row.modified_at) plan.changed.emplace_back(row.id, at->second);
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (kept.insert(found[i].path).second) plan.new_files.push_back(i);
  }
  return plan;
}

std::expected<void, std::string> apply_rescan_plan(sqlite3* db, const RescanPlan& plan,
                                                   const std::vector<FoundFile>& found) {
  if (plan.removed_ids.empty() && plan.changed.empty()) return {};
  sql::Statement remove(db, "DELETE FROM photo_assets WHERE id = ?1");
  sql::Statement update(db,
                        "UPDATE photo_assets SET file_size = ?1, modified_at = ?2, preview_status = 'pending',\n"
                        "thumbnail_cache_path = NULL, preview_cache_path = NULL, detail_cache_path = NULL,\n"
                        "error_code = NULL WHERE id = ?3");
  auto run_all = [&]() -> std::expected<void, std::string> {
    if (!remove.ok()) return std::unexpected("Failed to remove missing assets: " + remove.error());
    if (!update.ok()) return std::unexpected("Failed to update changed assets: " + update.error());
    for (const std::string& id : plan.removed_ids) {
      remove.reset();
      remove.bind(1, std::string_view(id));
      if (auto ok = remove.run(); !ok) return std::unexpected("Failed to remove missing assets: " + ok.error());
    }
    for (const auto& [id, index] : plan.changed) {
      update.reset();
      update.bind(1, found[index].size).bind(2, found[index].modified_at).bind(3, std::string_view(id));
      if (auto ok = update.run(); !ok) return std::unexpected("Failed to update changed assets: " + ok.error());
    }
    return {};
  };
  sql::Transaction transaction(db);
  if (!transaction.begun()) return std::unexpected("Failed to remove missing assets: " + transaction.begun().error());
  if (auto outcome = run_all(); !outcome) return outcome;  // the guard rolls back
  if (auto ok = transaction.commit(); !ok) return std::unexpected("Failed to remove missing assets: " + ok.error());
  return {};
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
