#include "proofing/sync_selections.h"

#include <algorithm>
#include <map>
#include <set>

#include "catalog/db_state.h"
#include "catalog/sqlite.h"
#include "workflows/stem_key.h"

namespace loupewise::proofing {
namespace {


void report(Host& host, std::size_t processed, std::size_t total, const std::string& current) {
  host.emit("proofing://sync-progress", {{"processed", processed}, {"total", total}, {"current", current}});
}

}  // namespace

Json to_json(const std::vector<SyncedFolder>& folders) {
  Json list = Json::array();
  for (const auto& folder : folders)
    list.push_back({{"folderId", folder.folder_id},
                    {"project", folder.project ? to_json(*folder.project) : Json(nullptr)},
                    {"selection", folder.selection ? to_json(*folder.selection) : Json(nullptr)},
                    {"lookupFailed", folder.lookup_failed},
                    {"newSelection", folder.new_selection}});
  return {{"folders", std::move(list)}};
}

std::expected<void, std::string> map_picks(DbState& db, const std::string& folder_id, Selection& selection) {
  std::set<std::string> ids;
  std::map<std::string, std::string> by_stem;  // stem key → id, a RAW before anything else
  {
    auto guard = db.lock();
    sql::Statement query(guard.get(),
                         "SELECT id, file_name, media_type FROM photo_assets WHERE folder_id = ?1 "
                         "ORDER BY media_type = 'raw' DESC, file_name, id");
    query.bind(1, std::string_view(folder_id));
    for (;;) {
      auto row = query.step();
      if (!row) return std::unexpected("Query error: " + row.error());
      if (!*row) break;
      ids.insert(query.text(0));
      by_stem.emplace(selection_stem_key(query.text(1)), query.text(0));
    }
  }
  for (auto& photo : selection.photos) {
    photo.local_asset_id.reset();
    if (photo.asset_id) {
      if (ids.contains(*photo.asset_id)) photo.local_asset_id = *photo.asset_id;
      continue;
    }
    if (auto found = by_stem.find(selection_stem_key(photo.file_name)); found != by_stem.end())
      photo.local_asset_id = found->second;
  }
  return {};
}

Result<std::vector<SyncedFolder>> sync_selections(ServiceClient& client, Host& host, DbState& db) {
  auto projects = list_projects(client);
  if (!projects) return std::unexpected(projects.error());
  std::vector<std::string> folder_ids;
  for (const auto& project : *projects)
    if (project.source_folder_id && std::ranges::find(folder_ids, *project.source_folder_id) == folder_ids.end())
      folder_ids.push_back(*project.source_folder_id);

  std::vector<SyncedFolder> folders;
  for (std::size_t index = 0; index < folder_ids.size(); ++index) {
    const std::string& folder_id = folder_ids[index];
    report(host, index, folder_ids.size(), folder_id);
    SyncedFolder folder{folder_id, std::nullopt, std::nullopt};
    auto project = find_folder_project(client, folder_id);
    folder.lookup_failed = !project;
    if (project && *project) {
      folder.project = **project;
      auto selection = get_selection(client, folder.project->id);
      if (!selection) return std::unexpected(selection.error());
      if (auto mapped = map_picks(db, folder_id, *selection); !mapped) return std::unexpected(Failure{0, mapped.error()});
      folder.selection = std::move(*selection);
    }
    folders.push_back(std::move(folder));
  }
  report(host, folder_ids.size(), folder_ids.size(), "");
  return folders;
}

}  // namespace loupewise::proofing
