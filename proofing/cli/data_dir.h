#pragma once
// The service's data folder: proofing.db (records) and photos/ (photo files).
#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "service/file_blobs.h"
#include "service/sqlite_records.h"

namespace loupewise::proofing {

// $XDG_DATA_HOME/loupewise-proofing, or ~/.local/share/loupewise-proofing.
std::filesystem::path default_data_dir();

std::filesystem::path database_path(const std::filesystem::path& data_dir);

struct Stores {
  std::unique_ptr<SqliteRecords> records;
  std::unique_ptr<FileBlobs> blobs;
};

// Creates the folder when missing and opens both stores in it.
std::expected<Stores, std::string> open_stores(const std::filesystem::path& data_dir);

// Removes photo files that no record names (left by a write that was cut
// short before its row was stored); answers how many. Only files older than
// `min_age` go, so one another process is writing now stays, and each is
// looked up again just before it goes. When the records name no photo at
// all while files exist (a missing or replaced database), nothing goes.
std::expected<std::size_t, std::string> remove_orphan_photos(Stores& stores,
                                                             std::chrono::seconds min_age = std::chrono::minutes(10));

}  // namespace loupewise::proofing
