#include "cli/data_dir.h"

#include <cstdlib>
#include <unordered_set>

#include "app/logging.h"
#include "service/pg_blobs.h"
#include "service/pg_records.h"
#include "service/private_files.h"
#include "service/sqlite_records.h"

namespace loupewise::proofing {

std::filesystem::path default_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "loupewise-proofing";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "loupewise-proofing";
}

std::filesystem::path database_path(const std::filesystem::path& data_dir) { return data_dir / "proofing.db"; }

bool is_postgresql_url(const std::string& text) {
  return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

std::expected<Stores, std::string> open_stores(const std::filesystem::path& data_dir, const StoreOptions& options) {
  if (auto folder = make_private_folder(data_dir); !folder) return std::unexpected(folder.error());
  Stores stores;
  if (!options.database.empty()) {
    if (!is_postgresql_url(options.database)) return std::unexpected(std::string("The database must be a postgresql:// URL"));
    auto records = PgRecords::open(options.database, options.connections);
    if (!records) return std::unexpected("Cannot open the database: " + records.error());
    if (options.photos_in_database) stores.blobs = std::make_unique<PgBlobs>((*records)->pool());
    stores.records = std::move(*records);
  } else {
    // SQLite gives its -wal and -shm files the database file's mode.
    if (auto file = make_private_file(database_path(data_dir)); !file) return std::unexpected(file.error());
    auto records = SqliteRecords::open(database_path(data_dir));
    if (!records) return std::unexpected("Cannot open the database: " + records.error());
    stores.records = std::move(*records);
  }
  if (!stores.blobs) {
    auto files = std::make_unique<FileBlobs>(data_dir / "photos");
    stores.files = files.get();
    stores.blobs = std::move(files);
  }
  return stores;
}

std::expected<std::size_t, std::string> remove_orphan_photos(Stores& stores, std::chrono::seconds min_age) {
  if (!stores.files) return 0;
  // Files first: a file written after this listing is not looked at, and a
  // row stored after it is seen by the look-ups below.
  auto stored = stores.files->keys();
  if (!stored) return std::unexpected(stored.error());
  auto named = stores.records->all_blob_keys();
  if (!named) return std::unexpected(named.error());
  if (named->empty() && !stored->empty()) {
    log::warn("loupewise_proofing", "The database names no photo while " + std::to_string(stored->size()) +
                                        " photo files exist; they are left as they are");
    return 0;
  }
  std::unordered_set<std::string> keep(named->begin(), named->end());
  const auto old_enough = std::filesystem::file_time_type::clock::now() - min_age;
  std::size_t removed = 0;
  for (const auto& key : *stored) {
    if (keep.contains(key)) continue;
    std::error_code ec;
    auto written = std::filesystem::last_write_time(stores.files->path_of(key), ec);
    if (ec || written > old_enough) continue;
    auto row = stores.records->find_photo_by_blob(key);
    if (!row || *row) continue;
    if (stores.files->remove(key)) ++removed;
  }
  return removed;
}

}  // namespace loupewise::proofing
