#pragma once
// The service's stores: by default the data folder's proofing.db (records)
// and photos/ (photo files); with a database URL, records in PostgreSQL and
// photo bytes there or in the data folder.
#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "service/file_blobs.h"
#include "service/records.h"

namespace loupewise::proofing {

// $XDG_DATA_HOME/loupewise-proofing, or ~/.local/share/loupewise-proofing.
std::filesystem::path default_data_dir();

std::filesystem::path database_path(const std::filesystem::path& data_dir);

struct StoreOptions {
  std::string database;             // a postgresql:// URI; empty for SQLite in the data folder
  bool photos_in_database = false;  // with a database: photo bytes in its blobs table
  int connections = 17;             // with a database: the pool's size
};

struct Stores {
  std::unique_ptr<RecordStore> records;
  std::unique_ptr<BlobStore> blobs;  // goes before the records (it may use their connections)
  FileBlobs* files = nullptr;        // the blob store when photos are files in the data folder
};

// True for a PostgreSQL connection URI (postgresql:// or postgres://).
bool is_postgresql_url(const std::string& text);

// Creates the folder when missing and opens both stores.
std::expected<Stores, std::string> open_stores(const std::filesystem::path& data_dir, const StoreOptions& options = {});

// Removes photo files that no record names (left by a write that was cut
// short before its row was stored); answers how many. Only files older than
// `min_age` go, so one another process is writing now stays, and each is
// looked up again just before it goes. When the records name no photo at
// all while files exist (a missing or replaced database), nothing goes.
// Photo bytes kept in the database are not looked at.
std::expected<std::size_t, std::string> remove_orphan_photos(Stores& stores,
                                                             std::chrono::seconds min_age = std::chrono::minutes(10));

}  // namespace loupewise::proofing
