#include "library/scan_status.h"

#include "app/clock.h"
#include "library/rows.h"

namespace loupewise {
namespace {

std::expected<void, std::string> update_status(DbState& db, const std::string& folder_id, std::string_view sql) {
  auto guard = db.lock();
  sql::Statement update(guard.get(), sql);
  update.bind(1, as_text(catalogue_now())).bind(2, as_text(folder_id));
  if (auto ok = update.run(); !ok) return std::unexpected("Failed to update status: " + ok.error());
  return {};
}

}  // namespace

std::expected<void, std::string> begin_scan_status(DbState& db, const std::string& folder_id) {
  return update_status(db, folder_id,
                       "UPDATE library_folders SET status_before_scan = CASE WHEN scan_status = 'scanning' THEN "
                       "status_before_scan ELSE scan_status END, scan_status = 'scanning', updated_at = ?1 "
                       "WHERE id = ?2");
}

std::expected<void, std::string> restore_scan_status(DbState& db, const std::string& folder_id) {
  return update_status(db, folder_id,
                       "UPDATE library_folders SET scan_status = COALESCE(status_before_scan, 'idle'), "
                       "status_before_scan = NULL, updated_at = ?1 WHERE id = ?2 AND scan_status = 'scanning'");
}

std::expected<void, std::string> fail_scan_status(DbState& db, const std::string& folder_id) {
  return update_status(db, folder_id,
                       "UPDATE library_folders SET scan_status = 'error', status_before_scan = NULL, updated_at = ?1 "
                       "WHERE id = ?2");
}

std::expected<int, std::string> restore_interrupted_scans(sqlite3* db) {
  sql::Statement update(db,
                        "UPDATE library_folders SET scan_status = COALESCE(status_before_scan, CASE WHEN EXISTS "
                        "(SELECT 1 FROM photo_assets WHERE folder_id = library_folders.id) THEN 'ready' ELSE 'idle' "
                        "END), status_before_scan = NULL, updated_at = ?1 WHERE scan_status = 'scanning'");
  update.bind(1, as_text(catalogue_now()));
  if (auto ok = update.run(); !ok) return std::unexpected("Failed to put back interrupted scans: " + ok.error());
  return sqlite3_changes(db);
}

}  // namespace loupewise
