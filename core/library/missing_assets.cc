#include "library/missing_assets.h"

#include <optional>
#include <vector>

#include "app/clock.h"
#include "app/logging.h"
#include "catalog/db_state.h"
#include "library/folder_walk.h"
#include "library/rescan.h"
#include "library/rows.h"
#include "preview/cache.h"

namespace loupewise {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::commands::folder_scan";

// {"missing": n}: the folder's assets whose file the last scan did not find.
Outcome count_missing_assets(const Json& args, CommandContext& ctx) {
  auto reader = ctx.db.read();
  if (!reader) return Outcome::failure("DB lock error: " + reader.error());
  sql::Statement q(reader->get(), "SELECT COUNT(*) FROM photo_assets WHERE folder_id = ?1 AND file_state = 'missing'");
  q.bind(1, as_text(args["folderId"].get<std::string>()));
  auto row = q.step();
  if (!row) return Outcome::failure("Query error: " + row.error());
  return Outcome::success(Json{{"missing", *row ? q.int64(0) : 0}});
}

// {"removed": n}: deletes the folder's missing assets (their EXIF rows go
// with them, their cache files after the commit) and recounts the folder,
// in one transaction.
Outcome remove_missing_assets(const Json& args, CommandContext& ctx) {
  const std::string folder_id = args["folderId"].get<std::string>();
  std::vector<std::string> ids;
  {
    auto guard = ctx.db.lock();
    sqlite3* db = guard.get();
    sql::Transaction transaction(db, sql::Transaction::Kind::Immediate);
    if (!transaction.begun())
      return Outcome::failure("Failed to remove missing photos: " + transaction.begun().error());
    sql::Statement removed(db, "DELETE FROM photo_assets WHERE folder_id = ?1 AND file_state = 'missing' RETURNING id");
    removed.bind(1, as_text(folder_id));
    auto read = sql::for_each_row(removed, [&](const sql::Statement& row) { ids.push_back(row.text(0)); });
    if (!read) return Outcome::failure("Failed to remove missing photos: " + read.error());
    sql::Statement recount(db,
                           "UPDATE library_folders SET\n"
                           "total_count = (SELECT COUNT(*) FROM photo_assets WHERE folder_id = ?1),\n"
                           "raw_count = (SELECT COUNT(*) FROM photo_assets WHERE folder_id = ?1 AND media_type = 'raw'),\n"
                           "jpeg_count = (SELECT COUNT(*) FROM photo_assets WHERE folder_id = ?1 AND media_type = 'jpeg'),\n"
                           "updated_at = ?2 WHERE id = ?1");
    recount.bind(1, as_text(folder_id)).bind(2, as_text(catalogue_now()));
    if (auto ok = recount.run(); !ok) return Outcome::failure("Failed to remove missing photos: " + ok.error());
    if (auto ok = transaction.commit(); !ok) return Outcome::failure("Failed to remove missing photos: " + ok.error());
  }
  if (!ids.empty()) {
    if (auto app_dir = ctx.host.app_data_dir()) delete_cache_files(preview::cache_root_for(*app_dir), ids);
    log::info(kTarget, "Removed " + std::to_string(ids.size()) + " missing photos of folder " + folder_id);
  }
  return Outcome::success(Json{{"removed", ids.size()}});
}

// {"fileState", "fileError"}: looks at one asset's file again, when the page
// found it gone (a preview or picture that could not be loaded), with the
// scan's checks: a file not found marks the asset missing, one that cannot
// be read unreadable with why, one that reads present. The rating stays in
// every case.
Outcome check_asset_file(const Json& args, CommandContext& ctx) {
  const std::string asset_id = args["assetId"].get<std::string>();
  std::string path;
  FileState stored = FileState::Present;
  std::optional<std::string> stored_error;
  {
    auto reader = ctx.db.read();
    if (!reader) return Outcome::failure("DB lock error: " + reader.error());
    sql::Statement q(reader->get(), "SELECT absolute_path, file_state, file_error FROM photo_assets WHERE id = ?1");
    q.bind(1, as_text(asset_id));
    auto row = q.step();
    if (!row) return Outcome::failure("Query error: " + row.error());
    if (!*row) return Outcome::failure("Asset not found: " + asset_id);
    path = q.text(0);
    stored = file_state_or_default(q.text(1));
    if (!q.is_null(2)) stored_error = q.text(2);
  }
  const std::optional<std::string> problem = check_file(path);
  FileState state = !problem ? FileState::Missing : problem->empty() ? FileState::Present : FileState::Unreadable;
  std::optional<std::string> error;
  if (state == FileState::Unreadable) error = *problem;
  if (state != stored || error != stored_error) {
    auto guard = ctx.db.lock();
    sql::Statement update(guard.get(),
                          "UPDATE photo_assets SET file_state = ?1, file_error = ?2, updated_at = ?3 WHERE id = ?4");
    update.bind(1, to_text(state)).bind(2, error).bind(3, as_text(catalogue_now())).bind(4, as_text(asset_id));
    if (auto ok = update.run(); !ok) return Outcome::failure("Failed to update file state: " + ok.error());
    log::info(kTarget, "File of asset " + asset_id + " is now " + std::string(to_text(state)) + ": " + path);
  }
  return Outcome::success(
      Json{{"fileState", to_text(state)}, {"fileError", error ? Json(*error) : Json(nullptr)}});
}

}  // namespace

void bind_missing_asset_commands(Dispatcher& dispatcher) {
  dispatcher.bind("check_asset_file", check_asset_file);
  dispatcher.bind("count_missing_assets", count_missing_assets);
  dispatcher.bind("remove_missing_assets", remove_missing_assets);
}

}  // namespace loupewise
