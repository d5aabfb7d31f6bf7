#include "cli/migrate.h"

#include <algorithm>

#include "catalog/sqlite.h"
#include "service/pg_connection.h"
#include "service/pg_schema.h"

namespace loupewise::proofing {
namespace {

struct Table {
  std::string_view name, columns;
};

// Parents before children, so every reference is there when its row comes.
constexpr Table kTables[] = {
    {"users", "id, email, password_hash, failed_sign_ins, last_failed_sign_in_at, last_sign_in_at"},
    {"sign_ins", "id, user_id, created_at"},
    {"access_tokens", "token_hash, sign_in_id, expires_at"},
    {"refresh_tokens", "token_hash, sign_in_id, expires_at, used_at"},
    {"projects",
     "id, user_id, slug, name, selection_limit, source_folder_path, source_folder_id, status, submitted_at, "
     "access_code, access_code_created_at, created_at, updated_at, expires_at, client_download"},
    {"photos",
     "id, project_id, original_file_name, blob_key, etag, thumbnail_key, byte_size, width, height, created_at, "
     "asset_id"},
    {"picks", "project_id, photo_id, person, picked_at, unsure"},
    {"comments", "project_id, photo_id, person, text, updated_at"},
    {"client_sessions", "token_hash, id, project_id, source, created_at, expires_at, person"},
    {"secrets", "name, value"},
    {"attempts", "key, at"},
    {"account_failures", "account, count, last_at"},
    {"mail_outbox", "id, to_address, subject, body, created_at, attempts, next_attempt_at, last_error"},
};

std::string placeholders(std::string_view columns) {
  std::string out;
  int n = 1;
  out += "$1";
  for (char c : columns)
    if (c == ',') out += ", $" + std::to_string(++n);
  return out;
}

// Copies one table's rows in rowid order (the order the service lists them).
std::expected<std::int64_t, std::string> copy_table(sqlite3* from, PGconn* to, const Table& table) {
  sql::Statement select(from, "SELECT " + std::string(table.columns) + " FROM " + std::string(table.name) +
                                  " ORDER BY rowid");
  if (!select.ok()) return std::unexpected(select.error());
  const std::string insert = "INSERT INTO " + std::string(table.name) + " (" + std::string(table.columns) +
                             ") VALUES (" + placeholders(table.columns) + ")";
  const int width = static_cast<int>(std::count(table.columns.begin(), table.columns.end(), ',')) + 1;
  std::int64_t copied = 0;
  auto walked = sql::for_each_row(select, [&](const sql::Statement& row) -> std::expected<void, std::string> {
    std::vector<pg::Param> params;
    for (int i = 0; i < width; ++i) params.push_back(pg::param(row.optional_text(i)));
    PG_TRY(pg::exec(to, insert, params));
    ++copied;
    return {};
  });
  if (!walked) return std::unexpected(walked.error());
  return copied;
}

}  // namespace

std::expected<Migrated, std::string> migrate_to_postgresql(const std::filesystem::path& data_dir,
                                                           const StoreOptions& target) {
  // Opening the folder's stores brings an older SQLite schema up to date first.
  auto source = open_stores(data_dir);
  if (!source) return std::unexpected(source.error());
  source->records.reset();
  auto from = sql::open(database_path(data_dir).string(), SQLITE_OPEN_READONLY);
  if (!from) return std::unexpected(from.error());
  auto pool = pg::Pool::open(target.database, 1);
  if (!pool) return std::unexpected(pool.error());
  auto lease = (*pool)->lease();
  if (!lease) return std::unexpected(lease.error());
  PGconn* to = lease->get();
  PG_TRY(bring_pg_schema_up_to_date(to));

  pg::Transaction tx(to);
  PG_TRY(tx.begun());
  auto users = pg::exec(to, "SELECT COUNT(*) FROM users");
  if (!users) return std::unexpected(users.error());
  if (users->int64(0, 0) > 0) return std::unexpected(std::string("the database already holds users"));
  Migrated migrated;
  for (const auto& table : kTables) {
    auto copied = copy_table(from->get(), to, table);
    if (!copied) return std::unexpected(std::string(table.name) + ": " + copied.error());
    migrated.records += *copied;
  }
  if (target.photos_in_database) {
    FileBlobs files(data_dir / "photos");
    auto keys = files.keys();
    if (!keys) return std::unexpected(keys.error());
    for (const auto& key : *keys) {
      auto bytes = files.get(key);
      if (!bytes) return std::unexpected(bytes.error());
      PG_TRY(pg::run(to, "INSERT INTO blobs (key, bytes) VALUES ($1, $2)", key, pg::Bytes{*bytes}));
      ++migrated.photos;
    }
  }
  PG_TRY(tx.commit());
  return migrated;
}

}  // namespace loupewise::proofing
