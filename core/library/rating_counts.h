#pragma once
// How many photos of a folder carry each flag (a RAW+JPEG pair is one).
#include <expected>
#include <string>
#include <string_view>

#include "app/json.h"
#include "catalog/sqlite.h"

namespace loupewise {

// {"all", "none", "keep", "maybe", "reject"} of the folder's photos, and
// "pairs": how many of them are RAW+JPEG pairs, of the photos that
// meet `condition` (SQL text starting with " AND ", or empty), in one
// grouped query. The caller holds a connection. Fails with SQLite's text.
std::expected<Json, std::string> rating_counts(sqlite3* db, std::string_view folder_id, std::string_view condition = {});

// The folder's photos grouped by their whole rating, in one grouped query:
// [{"rating_tag", "stars", "color_label", "count", "pairs"}], one entry per
// rating some photo has. Any filter's counts are sums over it. The caller
// holds a connection. Fails with SQLite's text.
std::expected<Json, std::string> rating_tally(sqlite3* db, std::string_view folder_id);

// The counts of rating_counts (no condition) summed from a tally.
Json counts_of_tally(const Json& tally);

}  // namespace loupewise
