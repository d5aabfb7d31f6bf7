#pragma once
// A folder's scan status around a scan. While a scan runs the folder is
// "scanning" and the status it had before is kept beside it, so a scan that
// ends without completing, or a process killed during one, puts it back.
#include <expected>
#include <string>

#include "catalog/db_state.h"

namespace loupewise {

// Sets the folder scanning, keeping its current status to go back to (the
// one kept already when it is scanning). Error: "Failed to update status: {e}".
std::expected<void, std::string> begin_scan_status(DbState& db, const std::string& folder_id);

// Puts a scanning folder back to the status it had before the scan (idle
// when none is known). Error: "Failed to update status: {e}".
std::expected<void, std::string> restore_scan_status(DbState& db, const std::string& folder_id);

// Sets the folder to error: its folder could not be listed. Error: "Failed
// to update status: {e}".
std::expected<void, std::string> fail_scan_status(DbState& db, const std::string& folder_id);

// At start-up, before any scan runs: every folder left scanning by a process
// that ended during a scan goes back to its status before that scan (one
// stored by an earlier build without it: ready when it has assets, idle
// otherwise). Returns how many folders were put back. The caller holds the
// lock.
std::expected<int, std::string> restore_interrupted_scans(sqlite3* db);

}  // namespace loupewise
