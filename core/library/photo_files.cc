#include "library/photo_files.h"

#include "catalog/db_state.h"
#include "catalog/sqlite.h"

namespace loupewise {

std::expected<bool, std::string> is_library_photo(DbState& db, std::string_view path, std::string_view resolved) {
  auto reader = db.read();
  if (!reader) return std::unexpected(reader.error());
  // normalized_path holds the photo's path text and is indexed.
  sql::Statement find(reader->get(), "SELECT 1 FROM photo_assets WHERE normalized_path IN (?1, ?2) LIMIT 1");
  find.bind_borrowed(1, path).bind_borrowed(2, resolved);
  auto row = find.step();
  if (!row) return std::unexpected(row.error());
  return *row;
}

}  // namespace loupewise
