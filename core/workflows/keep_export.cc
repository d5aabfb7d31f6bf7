#include "workflows/keep_export.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/logging.h"
#include "catalog/db_state.h"
#include "library/photo_pairs.h"
#include "library/rows.h"
#include "workflows/copy_failures.h"
#include "workflows/copy_into.h"
#include "workflows/reveal.h"
#include "workflows/target_dir.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "loupewise_lib::commands::export_jobs";

// One keep asset as the export reads it.
struct KeepAsset {
  std::string id;
  std::string absolute_path;
  std::string file_name;
};

struct ExportCounts {
  int copied = 0;
  int skipped = 0;        // not written because their copy was there already
  int already_there = 0;  // the same number, under the name the page reads
  int renamed = 0;        // copied under a "_copy" name: another file bore the photo's name
  int total = 0;
  CopyFailures failures;
};

Json counts_payload(const std::string& folder_id, const ExportCounts& c) {
  Json payload{{"folder_id", folder_id},
               {"copied", c.copied},
               {"skipped", c.skipped},
               {"already_there", c.already_there},
               {"renamed", c.renamed},
               {"total", c.total},
               {"failed_count", c.failures.count}};
  return payload;
}

// The folder's root path as stored; empty when the folder is unknown.
std::string folder_root(sqlite3* db, const std::string& folder_id) {
  sql::Statement query(db, "SELECT root_path FROM library_folders WHERE id = ?1");
  query.bind(1, as_text(folder_id));
  auto row = query.step();
  return row && *row ? query.text(0) : std::string();
}

bool exists_now(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Reads the folder's keep assets, in the order the query yields them: of a
// RAW+JPEG pair the files the pair_export preference names.
std::expected<std::vector<KeepAsset>, std::string> read_keep_assets(sqlite3* db, const std::string& folder_id) {
  sql::Statement query(db,
                       "SELECT id, absolute_path, file_name, media_type\n"
                       "FROM photo_assets\n"
                       "WHERE folder_id = ?1 AND rating_tag = 'keep'" +
                           std::string(pair_export_condition(db)));
  query.bind(1, as_text(folder_id));
  std::vector<KeepAsset> assets;
  auto read_all = sql::for_each_row(query, [&](const sql::Statement& row) -> std::expected<void, std::string> {
    for (int col = 0; col < 3; ++col)
      if (row.is_null(col)) return std::unexpected("Invalid column type Null at index: " + std::to_string(col));
    assets.push_back({row.text(0), row.text(1), row.text(2)});
    return {};
  });
  if (!read_all) return std::unexpected(read_all.error());
  return assets;
}

// Sets the exported assets' preview status to ready, in one transaction when
// one can be opened. A failed update is ignored, like a failed commit.
void mark_ready(DbState& db, const std::vector<std::string>& ids) {
  if (ids.empty()) return;
  auto guard = db.lock();
  sqlite3* conn = guard.get();
  sql::Transaction transaction(conn);
  sql::Statement update(conn, "UPDATE photo_assets SET preview_status = 'ready' WHERE id = ?1");
  for (const std::string& id : ids) {
    update.reset();
    update.bind(1, as_text(id));
    (void)update.run();
  }
  if (transaction.open()) (void)transaction.commit();
}

// Reads the keep list under the catalogue lock and copies without it: a
// copy of a few gigabytes must not keep ratings and queries waiting.
Outcome export_keep_photos(const Json& args, CommandContext& ctx) {
  const std::string folder_id = args["folderId"].get<std::string>();
  const std::string target_dir = args["targetDir"].get<std::string>();
  if (auto made = ensure_target_dir(target_dir); !made) return Outcome::failure(made.error());
  const fs::path target(target_dir);

  std::expected<std::vector<KeepAsset>, std::string> assets;
  std::string root;
  {
    auto guard = ctx.db.lock();
    assets = read_keep_assets(guard.get(), folder_id);
    root = folder_root(guard.get(), folder_id);
  }
  if (!assets) return Outcome::failure("Query error: " + assets.error());
  // A card that is not mounted leaves its keeps in the catalogue and none
  // on disk: that is no export at all, not an export of nothing.
  if (!assets->empty() && std::ranges::none_of(*assets, [](const KeepAsset& a) { return exists_now(a.absolute_path); }))
    return Outcome::failure("No keep photos found in " + root + ": is the card or drive connected?");

  ExportCounts counts;
  counts.total = static_cast<int>(assets->size());
  std::vector<std::string> exported;
  std::vector<std::optional<CopyRequest>> requests;
  for (const KeepAsset& asset : *assets)
    requests.push_back(exists_now(asset.absolute_path)
                           ? std::optional(CopyRequest{asset.absolute_path, asset.file_name})
                           : std::nullopt);
  copy_all_with_sidecars(requests, target, [&](std::size_t i, const CopyResult* copy) {
    const KeepAsset& asset = (*assets)[i];
    const CopyResult outcome = copy ? *copy : std::unexpected("File not found: " + asset.absolute_path);
    if (!outcome) {
      log::warn(kTarget, "Failed to copy " + asset.absolute_path + ": " + outcome.error());
      counts.failures.add(asset.file_name, outcome.error());
    } else if (outcome->already_there) {
      ++counts.skipped;
      ++counts.already_there;
      return;
    } else {
      ++counts.copied;
      if (outcome->renamed) ++counts.renamed;
      exported.push_back(asset.id);
    }
    if ((i + 1) % 10 == 0) ctx.host.emit("export://progress", counts_payload(folder_id, counts));
  });
  mark_ready(ctx.db, exported);

  Json completed = counts_payload(folder_id, counts);
  completed["target_dir"] = target_dir;
  add_failures(completed, counts.failures);
  ctx.host.emit("export://completed", completed);
  log::info(kTarget, "Export complete: " + std::to_string(counts.copied) + " copied, " +
                         std::to_string(counts.skipped) + " skipped, " + std::to_string(counts.failures.count) +
                         " failed to " + target_dir);
  return Outcome::success(counts.copied);
}

}  // namespace

void bind_keep_export_commands(Dispatcher& dispatcher) {
  dispatcher.bind("export_keep_photos", export_keep_photos);
  dispatcher.bind("reveal_in_file_manager", reveal_in_file_manager);
}

}  // namespace loupewise
