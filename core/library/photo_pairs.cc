#include "library/photo_pairs.h"

namespace loupewise {

std::expected<std::optional<std::string>, std::string> pair_partner(sqlite3* db, std::string_view asset_id) {
  sql::Statement query(db, "SELECT partner_id FROM photo_partners WHERE asset_id = ?1");
  query.bind(1, asset_id);
  auto row = query.step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::optional<std::string>{};
  return std::optional<std::string>{query.text(0)};
}

}  // namespace loupewise
