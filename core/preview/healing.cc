#include "preview/healing.h"

#include <dirent.h>

#include <filesystem>
#include <system_error>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/logging.h"
#include "catalog/db_state.h"
#include "preview/statements.h"

namespace loupewise::preview {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::preview::pipeline";
constexpr std::string_view kReadyAssets =
    "SELECT id, thumbnail_cache_path, preview_cache_path FROM photo_assets\n"
    "         WHERE folder_id = ?1 AND preview_status = 'ready'";

// Answers "is this a regular file?" for many paths at once. The cache files
// of a folder lie in a few cache directories: each directory is listed once
// (one readdir instead of a stat per file, which matters for ten thousand
// photos); an entry whose type the listing leaves open is looked at itself.
class RegularFiles {
 public:
  bool contains(const std::optional<std::string>& path) {
    if (!path || path->empty()) return false;
    const std::filesystem::path file(*path);
    const Listing& listing = listing_of(file.parent_path());
    const std::string name = file.filename().string();
    if (listing.regular.contains(name)) return true;
    if (!listing.unsure.contains(name)) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
  }

 private:
  struct Listing {
    std::unordered_set<std::string> regular;
    std::unordered_set<std::string> unsure;  // links and entries of unknown type
  };

  const Listing& listing_of(const std::filesystem::path& directory) {
    auto [at, added] = listings_.try_emplace(directory.string());
    if (!added) return at->second;
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return at->second;
    while (const dirent* entry = ::readdir(dir)) {
      if (entry->d_type == DT_REG) at->second.regular.emplace(entry->d_name);
      else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) at->second.unsure.emplace(entry->d_name);
    }
    ::closedir(dir);
    return at->second;
  }

  std::unordered_map<std::string, Listing> listings_;
};

}  // namespace

// The files are looked at without the catalogue lock: a folder of ten
// thousand ready photos takes that many lookups. An asset written anew
// meanwhile (other paths, or no longer ready) is left as it is.
std::expected<int, std::string> heal_missing_previews(DbState& db, const std::string& folder_id) {
  using Row = std::tuple<std::string, std::optional<std::string>, std::optional<std::string>>;
  std::vector<Row> rows;
  {
    // A read beside the writer: a flush in progress does not hold it up,
    // and an asset it is making ready is looked at next time.
    auto reader = db.read();
    if (!reader) return std::unexpected("DB lock error: " + reader.error());
    sql::Statement select(reader->get(), kReadyAssets);
    if (!select.ok()) return std::unexpected("Query error: " + select.error());
    select.bind(1, std::string_view(folder_id));
    auto read_all = sql::for_each_row(select, [&](const sql::Statement& row) {
      rows.emplace_back(row.text(0), row.optional_text(1), row.optional_text(2));
    });
    if (!read_all) return std::unexpected("Query error: " + read_all.error());
  }
  RegularFiles files;
  std::erase_if(rows, [&](const Row& row) { return files.contains(std::get<1>(row)) || files.contains(std::get<2>(row)); });
  if (rows.empty()) return 0;

  int healed = 0;
  {
    auto guard = db.lock();
    sql::Statement heal(guard.get(), kHealAsset);
    for (const auto& [id, thumbnail, preview] : rows) {
      if (!heal.ok()) return std::unexpected("Failed to heal preview cache for " + id + ": " + heal.error());
      heal.reset();
      heal.bind(1, std::string_view(id)).bind(2, thumbnail).bind(3, preview);
      if (auto done = heal.run(); !done)
        return std::unexpected("Failed to heal preview cache for " + id + ": " + done.error());
      healed += sqlite3_changes(guard.get());
    }
  }
  if (healed > 0) log::warn(kTarget, "Healed " + std::to_string(healed) + " assets with missing preview cache files");
  return healed;
}

}  // namespace loupewise::preview
