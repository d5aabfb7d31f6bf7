#include "library/photo_pairs.h"

namespace loupewise {

std::string_view pair_export_condition(sqlite3* db) {
  sql::Statement query(db, "SELECT pair_export FROM app_preferences WHERE id = 1");
  auto row = query.step();
  if (!row || !*row || query.is_null(0)) return {};
  const std::string choice = query.text(0);
  if (choice == "raw") return kWithoutPairedCompanions;
  if (choice == "jpeg") return kOneRowPerPhoto;
  return {};
}

std::expected<std::optional<std::string>, std::string> pair_partner(sqlite3* db, std::string_view asset_id) {
  sql::Statement query(db, "SELECT partner_id FROM photo_partners WHERE asset_id = ?1");
  query.bind(1, asset_id);
  auto row = query.step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::optional<std::string>{};
  return std::optional<std::string>{query.text(0)};
}

}  // namespace loupewise
