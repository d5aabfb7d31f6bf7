#include "library/rating_counts.h"

#include <cstdint>

#include "app/records.h"
#include "library/photo_pairs.h"

namespace loupewise {

std::expected<Json, std::string> rating_counts(sqlite3* db, std::string_view folder_id, std::string_view condition) {
  auto tally = rating_tally(db, folder_id, condition);
  if (!tally) return std::unexpected(tally.error());
  return counts_of_tally(*tally);
}

std::expected<Json, std::string> rating_tally(sqlite3* db, std::string_view folder_id, std::string_view condition) {
  sql::Statement query(db,
                       "SELECT rating_tag, stars, color_label, COUNT(*), SUM(EXISTS (SELECT 1 FROM photo_partners pp "
                       "WHERE pp.asset_id = photo_assets.id)) FROM photo_assets WHERE folder_id = ?1" +
                           std::string(kOneRowPerPhoto) + std::string(condition) +
                           " GROUP BY rating_tag, stars, color_label ORDER BY rating_tag, stars, color_label");
  query.bind(1, folder_id);
  Json tally = Json::array();
  auto read_all = sql::for_each_row(query, [&](const sql::Statement& row) {
    tally.push_back(Json{{"rating_tag", to_text(rating_tag_or_default(row.text(0)))},
                         {"stars", row.int64(1)},
                         {"color_label", to_text(color_label_or_default(row.text(2)))},
                         {"count", row.int64(3)},
                         {"pairs", row.int64(4)}});
  });
  if (!read_all) return std::unexpected(read_all.error());
  return tally;
}

Json counts_of_tally(const Json& tally) {
  Json counts{{"all", 0}, {"none", 0}, {"keep", 0}, {"maybe", 0}, {"reject", 0}, {"pairs", 0}};
  for (const Json& entry : tally) {
    const std::int64_t count = entry["count"].get<std::int64_t>();
    const std::string& tag = entry["rating_tag"].get_ref<const std::string&>();
    counts[tag] = counts[tag].get<std::int64_t>() + count;
    counts["all"] = counts["all"].get<std::int64_t>() + count;
    counts["pairs"] = counts["pairs"].get<std::int64_t>() + entry["pairs"].get<std::int64_t>();
  }
  return counts;
}

}  // namespace loupewise
