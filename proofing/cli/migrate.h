#pragma once
// Copies an SQLite data folder's records (and, when asked, its photo files)
// into an empty PostgreSQL database.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "cli/data_dir.h"

namespace loupewise::proofing {

struct Migrated {
  std::int64_t records = 0;
  std::int64_t photos = 0;  // photo files copied into the database
};

// Copies every row of the data folder's proofing.db into `target.database`
// in one transaction, refused when the database already holds users. With
// `target.photos_in_database` the photo files go into its blobs table too;
// otherwise they stay in the data folder, which the service keeps using.
std::expected<Migrated, std::string> migrate_to_postgresql(const std::filesystem::path& data_dir,
                                                           const StoreOptions& target);

}  // namespace loupewise::proofing
