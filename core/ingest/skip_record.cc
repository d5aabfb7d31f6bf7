#include "ingest/skip_record.h"

#include "app/clock.h"

namespace loupewise::ingest {
namespace {

// Binds the file's key as ?1 to ?4: volume, name, size, capture time.
void bind_key(sql::Statement& statement, const IngestedFile& file) {
  statement.bind(1, std::string_view(file.volume_id))
      .bind(2, std::string_view(file.file_name))
      .bind(3, static_cast<std::int64_t>(file.size))
      .bind(4, std::string_view(file.capture_time));
}

}  // namespace

std::expected<std::optional<std::string>, std::string> ingested_to(sqlite3* db, const IngestedFile& file) {
  sql::Statement query(db,
                       "SELECT destination_path FROM ingested_files WHERE volume_id = ?1 AND file_name = ?2 "
                       "AND file_size = ?3 AND capture_time = ?4");
  bind_key(query, file);
  auto row = query.step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::optional<std::string>();
  return std::optional<std::string>(query.text(0));
}

std::expected<void, std::string> record_ingested(sqlite3* db, const IngestedFile& file, std::string_view destination) {
  sql::Statement insert(db,
                        "INSERT OR REPLACE INTO ingested_files (volume_id, file_name, file_size, capture_time, "
                        "destination_path, ingested_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  bind_key(insert, file);
  insert.bind(5, destination)
      .bind(6, std::string_view(catalogue_now()));
  return insert.run();
}

}  // namespace loupewise::ingest
