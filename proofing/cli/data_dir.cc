#include "cli/data_dir.h"

#include <cstdlib>
#include <unordered_set>

namespace loupewise::proofing {

std::filesystem::path default_data_dir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return std::filesystem::path(xdg) / "loupewise-proofing";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / "loupewise-proofing";
}

std::filesystem::path database_path(const std::filesystem::path& data_dir) { return data_dir / "proofing.db"; }

std::expected<Stores, std::string> open_stores(const std::filesystem::path& data_dir) {
  std::error_code ec;
  std::filesystem::create_directories(data_dir, ec);
  if (ec) return std::unexpected("Cannot create " + data_dir.string() + ": " + ec.message());
  auto records = SqliteRecords::open(database_path(data_dir));
  if (!records) return std::unexpected("Cannot open the database: " + records.error());
  return Stores{std::move(*records), std::make_unique<FileBlobs>(data_dir / "photos")};
}

std::expected<std::size_t, std::string> remove_orphan_photos(Stores& stores) {
  auto named = stores.records->all_blob_keys();
  if (!named) return std::unexpected(named.error());
  auto stored = stores.blobs->keys();
  if (!stored) return std::unexpected(stored.error());
  std::unordered_set<std::string> keep(named->begin(), named->end());
  std::size_t removed = 0;
  for (const auto& key : *stored)
    if (!keep.contains(key) && stores.blobs->remove(key)) ++removed;
  return removed;
}

}  // namespace loupewise::proofing
