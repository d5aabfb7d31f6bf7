#pragma once
// Consistent copies of the catalogue.
#include <expected>
#include <filesystem>
#include <string>

#include <sqlite3.h>

namespace loupewise {

// Copies the main database of `db` to `destination` through SQLite's online
// backup, so the copy holds every committed transaction, including those
// still in the write-ahead log. The copy is written beside the destination
// and renamed over it, replacing a file of that name.
std::expected<void, std::string> copy_database(sqlite3* db, const std::filesystem::path& destination);

// Opens the database file at `source` on a connection of its own and copies
// it as above; used when the caller does not hold the catalogue lock.
std::expected<void, std::string> copy_database_file(const std::filesystem::path& source,
                                                    const std::filesystem::path& destination);

}  // namespace loupewise
