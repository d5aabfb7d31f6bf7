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
// meet `condition` (SQL text starting with " AND ", or empty): the sums
// of their tally. The caller holds a connection. Fails with SQLite's text.
std::expected<Json, std::string> rating_counts(sqlite3* db, std::string_view folder_id, std::string_view condition = {});

// The folder's photos that meet `condition` grouped by their whole rating,
// in one grouped query: [{"rating_tag", "stars", "color_label", "count",
// "pairs"}], one entry per rating some photo has. Any stars and label
// filter's counts are sums over the whole folder's tally. The caller holds a
// connection. Fails with SQLite's text.
std::expected<Json, std::string> rating_tally(sqlite3* db, std::string_view folder_id, std::string_view condition = {});

// The counts of rating_counts summed from a tally.
Json counts_of_tally(const Json& tally);

}  // namespace loupewise
