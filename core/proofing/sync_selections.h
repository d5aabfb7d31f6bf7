#pragma once
// Bringing the client picks back: every folder published as a project gets
// its project's selection, each picked photo mapped to the catalogued photo
// it shows (by the asset id it was uploaded with, by file-name stem for
// photos uploaded without one). Progress goes out as
// `proofing://sync-progress` events.
#include <optional>
#include <string>
#include <vector>

#include "proofing/projects.h"

namespace loupewise {
class DbState;
}

namespace loupewise::proofing {

// One folder of the sync: its project (none when the service has none for
// it) and that project's selection (none when the lookup failed or there is
// no project).
struct SyncedFolder {
  std::string folder_id;
  std::optional<Project> project;
  std::optional<Selection> selection;
  bool lookup_failed = false;  // the project could not be looked up
  bool new_selection = false;  // a submission the catalogue did not hold before this sync
};

Json to_json(const std::vector<SyncedFolder>& folders);

// Sets each photo's local_asset_id: the photo of the folder whose id it was
// uploaded with, else (uploaded without an id) the folder's photo of the
// same stem, a RAW before a JPEG. None when the folder has no such photo.
std::expected<void, std::string> map_picks(DbState& db, const std::string& folder_id, Selection& selection);

// Lists the projects, then looks up each source folder's project and
// fetches its selection. A folder whose lookup fails counts with no
// selection; any other failure ends the sync with its text. An event
// {processed, total, current} is emitted as each folder starts.
Result<std::vector<SyncedFolder>> sync_selections(ServiceClient& client, Host& host, DbState& db);

}  // namespace loupewise::proofing
