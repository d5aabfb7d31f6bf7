#include "library/library_queries.h"

#include <string>

#include "app/clock.h"
#include "app/logging.h"
#include "catalog/db_state.h"
#include "library/asset_filter.h"
#include "library/capture_order.h"
#include "library/photo_pairs.h"
#include "library/rating_counts.h"
#include "library/rows.h"
#include "preview/healing.h"
#include "preview/processing.h"

namespace loupewise {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::commands::folder_scan";

// Runs `query` (already bound) and reads every row with `read`, into a JSON
// array of records. Any failure: "Query error: {e}".
template <typename ReadRow>
Outcome rows_as_json(sql::Statement& query, ReadRow read) {
  Json out = Json::array();
  auto read_all = sql::for_each_row(query, [&](const sql::Statement& row) -> std::expected<void, std::string> {
    auto record = read(row);
    if (!record) return std::unexpected(record.error());
    out.push_back(to_json(*record));
    return {};
  });
  if (!read_all) return Outcome::failure("Query error: " + read_all.error());
  return Outcome::success(std::move(out));
}

// The asset rows of `query` (already bound) as a JSON array, written as
// text row by row. Any failure: "Query error: {e}".
Outcome asset_rows_as_json_text(sql::Statement& query) {
  std::string out = "[";
  auto read_all = sql::for_each_row(query, [&](const sql::Statement& row) -> std::expected<void, std::string> {
    auto asset = read_asset_row(row);
    if (!asset) return std::unexpected(asset.error());
    if (out.size() > 1) out += ',';
    append_json(out, *asset);
    return {};
  });
  if (!read_all) return Outcome::failure("Query error: " + read_all.error());
  out += ']';
  return Outcome::success_text(std::move(out));
}

// The folders with the counts the catalogue keeps (schema v5): listing
// writes nothing.
Outcome list_folders(const Json&, CommandContext& ctx) {
  auto reader = ctx.db.read();
  if (!reader) return Outcome::failure("DB lock error: " + reader.error());
  sql::Statement query(reader->get(), std::string(kFolderSelect) + "FROM library_folders ORDER BY created_at DESC");
  return rows_as_json(query, read_folder_row);
}

Outcome get_assets_window(const Json& args, CommandContext& ctx) {
  const std::string folder_id = args["folderId"].get<std::string>();
  // Cache files that have gone are rebuilt: healing resets their assets to
  // pending and processing picks them up again.
  auto healed = preview::heal_missing_previews(ctx.db, folder_id);
  if (!healed) return Outcome::failure(healed.error());
  if (*healed > 0) preview::start_preview_processing(ctx.host, ctx.db, ctx.engine, folder_id, /*reset=*/true);

  auto refinement = refinement_from_args(args);
  if (!refinement) return Outcome::failure(refinement.error());
  auto reader = ctx.db.read();
  if (!reader) return Outcome::failure("DB lock error: " + reader.error());
  std::string sql(kAssetSelect);
  sql += "FROM photo_assets WHERE folder_id = ?1";
  sql += std::string(kOneRowPerPhoto) + " ";
  if (auto condition = rating_filter_condition(args["filter"].get<std::string>())) sql += *condition;
  sql += refinement_condition(*refinement);
  sql::Statement sort(reader->get(), "SELECT sort_order FROM library_folders WHERE id = ?1");
  sort.bind(1, as_text(folder_id));
  auto has_folder = sort.step();
  if (!has_folder) return Outcome::failure("Query error: " + has_folder.error());
  sql += "\n" + asset_order_clause(*has_folder ? sort.text(0) : "file_name") + " LIMIT ?2 OFFSET ?3";
  sql::Statement query(reader->get(), sql);
  query.bind(1, as_text(folder_id)).bind(2, args["limit"].get<int>()).bind(3, args["offset"].get<int>());
  return asset_rows_as_json_text(query);
}

// The flag counts of the folder's photos that meet the stars and label
// refinement, when one is given.
Outcome get_rating_counts(const Json& args, CommandContext& ctx) {
  auto refinement = refinement_from_args(args);
  if (!refinement) return Outcome::failure(refinement.error());
  auto reader = ctx.db.read();
  if (!reader) return Outcome::failure("DB lock error: " + reader.error());
  auto counts = rating_counts(reader->get(), args["folderId"].get_ref<const std::string&>(),
                              refinement_condition(*refinement));
  if (!counts) return Outcome::failure("Query error: " + counts.error());
  return Outcome::success(std::move(*counts));
}

Outcome get_asset_detail(const Json& args, CommandContext& ctx) {
  auto reader = ctx.db.read();
  if (!reader) return Outcome::failure("DB lock error: " + reader.error());
  auto asset = find_photo_asset(reader->get(), args["assetId"].get<std::string>());
  if (!asset) return Outcome::failure("Asset not found: " + asset.error());
  return Outcome::success(to_json(*asset));
}

Outcome get_exif_metadata(const Json& args, CommandContext& ctx) {
  auto reader = ctx.db.read();
  if (!reader) return Outcome::failure("DB lock error: " + reader.error());
  // A pair's EXIF is its RAW's, when the RAW has been read.
  sql::Statement query(reader->get(), std::string(kExifSelect) +
                                          "FROM exif_metadata WHERE asset_id = ?1 OR asset_id = (SELECT partner_id "
                                          "FROM photo_partners WHERE asset_id = ?1 AND partner_media_type = 'raw')\n"
                                          "ORDER BY asset_id = ?1 LIMIT 1");
  query.bind(1, as_text(args["assetId"].get_ref<const std::string&>()));
  auto row = query.step();
  if (!row) return Outcome::failure("EXIF not found: " + row.error());
  if (!*row) return Outcome::failure("EXIF not found: " + std::string(kNoRowsMessage));
  auto exif = read_exif_row(query);
  if (!exif) return Outcome::failure("EXIF not found: " + exif.error());
  return Outcome::success(to_json(*exif));
}

Outcome open_folder(const Json& args, CommandContext& ctx) {
  auto guard = ctx.db.lock();
  sql::Statement update(guard.get(), "UPDATE library_folders SET last_opened_at = ?1, updated_at = ?1 WHERE id = ?2");
  update.bind(1, as_text(catalogue_now())).bind(2, as_text(args["folderId"].get_ref<const std::string&>()));
  if (auto ok = update.run(); !ok) return Outcome::failure("Failed to update folder: " + ok.error());
  return Outcome::success(nullptr);
}

Outcome remove_folder_from_library(const Json& args, CommandContext& ctx) {
  const std::string folder_id = args["folderId"].get<std::string>();
  {
    auto guard = ctx.db.lock();
    sql::Statement remove(guard.get(), "DELETE FROM library_folders WHERE id = ?1");
    remove.bind(1, as_text(folder_id));
    if (auto ok = remove.run(); !ok) return Outcome::failure("Failed to remove folder: " + ok.error());
  }
  log::info(kTarget, "Removed folder: " + folder_id);
  return Outcome::success(nullptr);
}

}  // namespace

std::optional<std::string_view> rating_filter_condition(std::string_view filter) {
  if (filter == "keep") return "AND rating_tag = 'keep'";
  if (filter == "maybe") return "AND rating_tag = 'maybe'";
  if (filter == "reject") return "AND rating_tag = 'reject'";
  if (filter == "unrated") return "AND rating_tag = 'none'";
  return std::nullopt;
}

void bind_library_query_commands(Dispatcher& dispatcher) {
  dispatcher.bind("list_folders", list_folders);
  dispatcher.bind("get_assets_window", get_assets_window);
  dispatcher.bind("get_rating_counts", get_rating_counts);
  dispatcher.bind("get_asset_detail", get_asset_detail);
  dispatcher.bind("get_exif_metadata", get_exif_metadata);
  dispatcher.bind("open_folder", open_folder);
  dispatcher.bind("remove_folder_from_library", remove_folder_from_library);
}

}  // namespace loupewise
