#pragma once
// The event every rating write ends with, so the page patches what it shows
// instead of reading the folder again.
#include <expected>
#include <string>
#include <vector>

#include "app/host.h"
#include "app/json.h"
#include "catalog/found_ratings.h"
#include "catalog/sqlite.h"

namespace loupewise {

// The "ratings://changed" payload for `asset_ids`, read under the caller's
// hold of the connection (see emit_ratings_changed); fails with SQLite's text.
std::expected<Json, std::string> ratings_changed_payload(sqlite3* db, const std::vector<std::string>& asset_ids);

// Emits "ratings://changed" with the values now stored for `asset_ids`
// (ids that name no asset are left out) and the counts of their folders:
//   {"assets": [{"asset_id", "folder_id", "rating_tag", "stars", "color_label"}],
//    "folders": [{"folder_id", "processed_count", "counts": {"all", "none", "keep", "maybe", "reject", "pairs"},
//                 "tally": [{"rating_tag", "stars", "color_label", "count", "pairs"}]}]}
// The tally (see rating_tally) gives the counts under any stars and label
// filter, so the page needs no recount.
// Runs after the commit, under the caller's hold of the connection. A read
// that fails is logged and nothing is emitted.
void emit_ratings_changed(Host& host, sqlite3* db, const std::vector<std::string>& asset_ids);

}  // namespace loupewise
