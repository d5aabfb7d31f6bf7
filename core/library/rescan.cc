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
                   "SELECT id, normalized_path, file_size, modified_at, file_state, file_error FROM photo_assets\n"
                   "WHERE folder_id = ?1\n"
                   "ORDER BY normalized_path, rating_tag != 'none' DESC, updated_at DESC, rowid");
  if (!q.ok()) return std::unexpected(q.error());
  q.bind(1, std::string_view(folder_id));
  std::vector<StoredAsset> rows;
  auto read = sql::for_each_row(q, [&](const sql::Statement& row) {
    rows.push_back({row.text(0), row.text(1), row.int64(2), row.text(3), file_state_or_default(row.text(4)),
                    row.optional_text(5)});
  });
  if (!read) return std::unexpected(read.error());
  return rows;
}

RescanPlan plan_rescan(const std::vector<StoredAsset>& stored, const std::vector<FoundFile>& found) {
  std::unordered_map<std::string_view, std::size_t> found_at;
  for (std::size_t i = 0; i < found.size(); ++i) found_at.emplace(found[i].path, i);
  std::unordered_set<std::string_view> kept;
  RescanPlan plan;
  for (const StoredAsset& row : stored) {
    // The first row of a path stays; any other is an extra copy.
    if (!kept.insert(row.path).second) {
      plan.duplicate_ids.push_back(row.id);
      continue;
    }
    auto at = found_at.find(row.path);
    StateChange next{row.id, FileState::Present, std::nullopt};
    if (at == found_at.end()) {
      next.state = FileState::Missing;
    } else if (const FoundFile& file = found[at->second]; !file.problem.empty()) {
      next = {row.id, FileState::Unreadable, std::string(file.problem)};
    } else if (file.size != row.size || file.modified_at != row.modified_at) {
      plan.changed.emplace_back(row.id, at->second);
    }
    if (next.state != row.file_state || next.error != row.file_error) plan.states.push_back(std::move(next));
  }
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (found[i].photo && kept.insert(found[i].path).second) plan.new_files.push_back(i);
  }
  return plan;
}

std::expected<void, std::string> apply_rescan_plan(sqlite3* db, const RescanPlan& plan,
                                                   const std::vector<FoundFile>& found) {
  if (!plan.duplicate_ids.empty()) {
    sql::Statement remove(db, "DELETE FROM photo_assets WHERE id = ?1");
    for (const std::string& id : plan.duplicate_ids) {
      remove.reset();
      remove.bind(1, std::string_view(id));
      if (auto ok = remove.ok() ? remove.run() : std::unexpected(remove.error()); !ok)
        return std::unexpected("Failed to remove duplicate assets: " + ok.error());
    }
  }
  if (!plan.changed.empty()) {
    sql::Statement update(db,
                          "UPDATE photo_assets SET file_size = ?1, modified_at = ?2, preview_status = 'pending',\n"
                          "thumbnail_cache_path = NULL, preview_cache_path = NULL, detail_cache_path = NULL,\n"
                          "error_code = NULL WHERE id = ?3");
    for (const auto& [id, index] : plan.changed) {
      update.reset();
      update.bind(1, found[index].size).bind(2, found[index].modified_at).bind(3, std::string_view(id));
      if (auto ok = update.ok() ? update.run() : std::unexpected(update.error()); !ok)
        return std::unexpected("Failed to update changed assets: " + ok.error());
    }
  }
  if (!plan.states.empty()) {
    sql::Statement mark(db, "UPDATE photo_assets SET file_state = ?1, file_error = ?2 WHERE id = ?3");
    for (const StateChange& change : plan.states) {
      mark.reset();
      mark.bind(1, to_text(change.state)).bind(2, change.error).bind(3, std::string_view(change.id));
      if (auto ok = mark.ok() ? mark.run() : std::unexpected(mark.error()); !ok)
        return std::unexpected("Failed to update file states: " + ok.error());
    }
  }
  return {};
}

std::int64_t delete_cache_files(const std::filesystem::path& cache_root, const std::vector<std::string>& ids) {
  std::int64_t deleted = 0;
  for (const std::string& id : ids) {
    // Catalogue ids are UUIDs; anything that could step out of the folder is left alone.
    if (id.empty() || id.find('/') != std::string::npos || id == "..") continue;
    for (const char* folder : preview::kAssetCacheFolders) {
      const std::string_view suffix = std::string_view(folder) == "exif" ? ".json" : ".jpg";
      std::error_code ec;
      if (std::filesystem::remove(cache_root / folder / (id + std::string(suffix)), ec)) ++deleted;
    }
  }
  return deleted;
}

}  // namespace loupewise
