#include "cli/data_dir.h"

#include <cstdlib>
#include <unordered_set>

#include "app/logging.h"
#include "service/private_files.h"

namespace loupewise::proofing {

std::filesystem::path default_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "loupewise-proofing";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "loupewise-proofing";
}

std::filesystem::path database_path(const std::filesystem::path& data_dir) { return data_dir / "proofing.db"; }

std::expected<Stores, std::string> open_stores(const std::filesystem::path& data_dir) {
  if (auto folder = make_private_folder(data_dir); !folder) return std::unexpected(folder.error());
  // SQLite gives its -wal and -shm files the database file's mode.
  if (auto file = make_private_file(database_path(data_dir)); !file) return std::unexpected(file.error());
  auto records = SqliteRecords::open(database_path(data_dir));
  if (!records) return std::unexpected("Cannot open the database: " + records.error());
  return Stores{std::move(*records), std::make_unique<FileBlobs>(data_dir / "photos")};
}

std::expected<std::size_t, std::string> remove_orphan_photos(Stores& stores, std::chrono::seconds min_age) {
  // Files first: a file written after this listing is not looked at, and a
  // row stored after it is seen by the look-ups below.
  auto stored = stores.blobs->keys();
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
    auto written = std::filesystem::last_write_time(stores.blobs->path_of(key), ec);
    if (ec || written > old_enough) continue;
    auto row = stores.records->find_photo_by_blob(key);
    if (!row || *row) continue;
    if (stores.blobs->remove(key)) ++removed;
  }
  return removed;
}

}  // namespace loupewise::proofing
