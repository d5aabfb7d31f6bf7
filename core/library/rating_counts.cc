#include "library/rating_counts.h"

#include <cstdint>

#include "library/photo_pairs.h"

namespace loupewise {

std::expected<Json, std::string> rating_counts(sqlite3* db, std::string_view folder_id, std::string_view condition) {
  sql::Statement query(db, "SELECT rating_tag, COUNT(*), SUM(EXISTS (SELECT 1 FROM photo_partners pp "
                               "WHERE pp.asset_id = photo_assets.id)) FROM photo_assets WHERE folder_id = ?1" +
                               std::string(kOneRowPerPhoto) + std::string(condition) + " GROUP BY rating_tag");
  query.bind(1, folder_id);
  Json counts{{"all", 0}, {"none", 0}, {"keep", 0}, {"maybe", 0}, {"reject", 0}, {"pairs", 0}};
  std::int64_t all = 0;
  std::int64_t pairs = 0;
  auto read_all = sql::for_each_row(query, [&](const sql::Statement& row) -> std::expected<void, std::string> {
    if (row.is_null(0)) return std::unexpected(std::string("Invalid column type Null at index: 0"));
    std::int64_t count = row.int64(1);
    counts[row.text(0)] = count;
    all += count;
    pairs += row.int64(2);
    return {};
  });
  if (!read_all) return std::unexpected(read_all.error());
  counts["all"] = all;
  counts["pairs"] = pairs;
  return counts;
}

}  // namespace loupewise
