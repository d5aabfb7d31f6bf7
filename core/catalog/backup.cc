/*
 * Copies a catalogue with SQLite's online backup API, either from an open connection or from a
 * file it opens itself. The pages go into a temporary file beside the destination, which is
 * renamed into place only after the copy has finished.
 */
#include "catalog/backup.h"

#include <system_error>

#include "app/ids.h"
#include "catalog/sqlite.h"

namespace loupewise {

std::expected<void, std::string> copy_database(sqlite3* db, const std::filesystem::path& destination) {
  auto temp = destination;
  // A fresh identifier keeps two copies to the same destination from sharing a temporary file, and
  // staying in the same folder lets the rename work without crossing file systems.
  temp += ".part-" + new_uuid_v4();
  {
    auto target = sql::open(temp.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    if (!target) return std::unexpected(target.error());
    sqlite3_backup* backup = sqlite3_backup_init(target->get(), "main", db, "main");
    if (!backup) {
      auto error = sql::last_error(target->get());
      std::filesystem::remove(temp);
      return std::unexpected(error);
    }
    // The -1 asks for all pages in a single step, so any result other than SQLITE_DONE, including
    // a busy source, counts as failure; there is no retry.
    int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
      std::string error = sqlite3_errstr(rc);
      // Assigning an empty connection closes the temporary file before it is removed.
      target = sql::Connection();
      std::filesystem::remove(temp);
      return std::unexpected(error);
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, destination, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return std::unexpected(ec.message());
  }
  return {};
}

std::expected<void, std::string> copy_database_file(const std::filesystem::path& source,
                                                    const std::filesystem::path& destination) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(source, ec))
    return std::unexpected("No such file or directory: " + source.string());
  auto conn = sql::open(source.string(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  if (!conn) return std::unexpected(conn.error());
  return copy_database(conn->get(), destination);
}

}  // namespace loupewise
