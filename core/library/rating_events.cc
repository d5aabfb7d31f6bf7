#include "library/rating_events.h"

#include <set>

#include "app/json.h"
#include "app/logging.h"
#include "app/records.h"
#include "library/rating_counts.h"
#include "library/rows.h"

namespace loupewise {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::commands::asset_rating";

}  // namespace

std::expected<Json, std::string> ratings_changed_payload(sqlite3* db, const std::vector<std::string>& asset_ids) {
  Json ids = Json::array();
  for (const std::string& id : asset_ids) ids.push_back(id);
  // The ids travel as one JSON array: a batch may hold more ids than a
  // statement takes parameters.
  sql::Statement assets(db,
                        "SELECT p.id, p.folder_id, p.rating_tag, p.stars, p.color_label FROM photo_assets p\n"
                        "WHERE p.id IN (SELECT value FROM json_each(?1)) ORDER BY p.folder_id, p.file_name");
  assets.bind(1, std::string_view(json_text(ids)));
  Json out{{"assets", Json::array()}, {"folders", Json::array()}};
  std::set<std::string> folders;
  auto read = sql::for_each_row(assets, [&](const sql::Statement& row) {
    out["assets"].push_back(Json{{"asset_id", row.text(0)},
                                 {"folder_id", row.text(1)},
                                 {"rating_tag", to_text(rating_tag_or_default(row.text(2)))},
                                 {"stars", row.int64(3)},
                                 {"color_label", to_text(color_label_or_default(row.text(4)))}});
    folders.insert(row.text(1));
  });
  if (!read) return std::unexpected(read.error());
  sql::Statement processed(db, std::string(kFolderSelect) + "FROM library_folders WHERE id = ?1");
  for (const std::string& folder_id : folders) {
    auto tally = rating_tally(db, folder_id);
    if (!tally) return std::unexpected(tally.error());
    processed.reset();
    processed.bind(1, std::string_view(folder_id));
    auto row = processed.step();
    if (!row) return std::unexpected(row.error());
    out["folders"].push_back(Json{{"folder_id", folder_id},
                                  {"processed_count", *row ? processed.int64(5) : 0},
                                  {"counts", counts_of_tally(*tally)},
                                  {"tally", std::move(*tally)}});
  }
  return out;
}

void emit_ratings_changed(Host& host, sqlite3* db, const std::vector<std::string>& asset_ids) {
  auto payload = ratings_changed_payload(db, asset_ids);
  if (!payload) {
    log::warn(kTarget, "Changed ratings not read back: " + payload.error());
    return;
  }
  emit_ratings_changed(host, *payload);
}

}  // namespace loupewise
