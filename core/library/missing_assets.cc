#include "library/missing_assets.h"

#include <vector>

#include "app/clock.h"
#include "app/logging.h"
#include "catalog/db_state.h"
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

}  // namespace

void bind_missing_asset_commands(Dispatcher& dispatcher) {
  dispatcher.bind("count_missing_assets", count_missing_assets);
  dispatcher.bind("remove_missing_assets", remove_missing_assets);
}

}  // namespace loupewise
