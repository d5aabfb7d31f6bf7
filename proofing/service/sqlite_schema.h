#pragma once
// The tables of the SQLite record store and how older databases reach them.
#include <expected>
#include <string>

#include <sqlite3.h>

namespace loupewise::proofing {

// Creates the tables of a new database, or adds what an older one lacks, in
// one transaction with the schema version.
std::expected<void, std::string> bring_schema_up_to_date(sqlite3* db);

}  // namespace loupewise::proofing
