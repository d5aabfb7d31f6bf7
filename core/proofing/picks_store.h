#pragma once
// The catalogue's record of proofing: which project each folder is
// published as, and the client picks the last sync brought for it. The
// proofing commands write it; the page reads it through commands.
#include <expected>
#include <optional>
#include <string>

#include "app/json.h"

namespace loupewise {
class DbState;
}

namespace loupewise::proofing {

// A folder's project: its id, slug and active access code.
struct FolderLink {
  std::string project_id;
  std::string slug;
  std::optional<std::string> code;
};

// Records a lookup of the folder: its project's link, or none (no project).
// A folder not in the catalogue is left out.
std::expected<void, std::string> store_link(DbState& db, const std::string& folder_id,
                                            const std::optional<FolderLink>& link);

// Records the folder's selection as synced at `synced_at` (ISO 8601), or
// none (no project, or its lookup failed). A folder not in the catalogue is
// left out.
std::expected<void, std::string> store_selection(DbState& db, const std::string& folder_id,
                                                 const std::optional<Json>& selection, const std::string& synced_at);

// {"links": {folderId: {projectId, slug, code} | null},
//  "selections": {folderId: {…selection, syncedAt} | null}}.
std::expected<Json, std::string> read_picks(DbState& db);

// Takes the page's old records ({folderId: link | null} and {folderId:
// selection | null}, each may be null): entries of folders in the
// catalogue that it holds nothing for yet are stored; entries of the wrong
// shape are left out. Answers how many entries were stored.
std::expected<int, std::string> import_picks(DbState& db, const Json& links, const Json& selections);

}  // namespace loupewise::proofing
