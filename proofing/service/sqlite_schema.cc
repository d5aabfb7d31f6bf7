#include "service/sqlite_schema.h"

#include "service/sqlite_rows.h"

namespace loupewise::proofing {
namespace {

using namespace sql_rows;

constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL UNIQUE COLLATE NOCASE,
  password_hash TEXT NOT NULL,
  failed_sign_ins INTEGER NOT NULL DEFAULT 0,
  last_failed_sign_in_at INTEGER,
  last_sign_in_at INTEGER
);
CREATE TABLE IF NOT EXISTS sign_ins (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS access_tokens (
  token_hash TEXT PRIMARY KEY,
  sign_in_id TEXT NOT NULL REFERENCES sign_ins(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  sign_in_id TEXT NOT NULL REFERENCES sign_ins(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  used_at INTEGER
);
CREATE INDEX IF NOT EXISTS access_tokens_by_sign_in ON access_tokens(sign_in_id);
CREATE INDEX IF NOT EXISTS refresh_tokens_by_sign_in ON refresh_tokens(sign_in_id);
CREATE TABLE IF NOT EXISTS projects (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  slug TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  selection_limit INTEGER NOT NULL CHECK (selection_limit >= 1),
  source_folder_path TEXT,
  source_folder_id TEXT,
  status TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'submitted')),
  submitted_at INTEGER,
  access_code TEXT,
  access_code_created_at INTEGER,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  expires_at INTEGER,
  client_download INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS projects_by_user ON projects(user_id, source_folder_id);
CREATE TABLE IF NOT EXISTS photos (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  original_file_name TEXT NOT NULL,
  blob_key TEXT NOT NULL UNIQUE,
  etag TEXT NOT NULL,
  thumbnail_key TEXT,
  byte_size INTEGER NOT NULL,
  width INTEGER NOT NULL,
  height INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  asset_id TEXT,
  UNIQUE (project_id, original_file_name)
);
CREATE UNIQUE INDEX IF NOT EXISTS photos_by_thumbnail ON photos(thumbnail_key);
CREATE TABLE IF NOT EXISTS picks (
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  photo_id TEXT NOT NULL REFERENCES photos(id) ON DELETE CASCADE,
  person TEXT NOT NULL DEFAULT '',
  picked_at INTEGER NOT NULL,
  unsure INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (project_id, photo_id, person)
);
CREATE INDEX IF NOT EXISTS picks_by_photo ON picks(photo_id);
CREATE TABLE IF NOT EXISTS client_sessions (
  token_hash TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  expires_at INTEGER NOT NULL,
  id TEXT NOT NULL,
  source TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL DEFAULT 0,
  person TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS client_sessions_by_project ON client_sessions(project_id);
CREATE UNIQUE INDEX IF NOT EXISTS client_sessions_by_id ON client_sessions(id);
CREATE INDEX IF NOT EXISTS client_sessions_by_source ON client_sessions(project_id, source, created_at);
CREATE TABLE IF NOT EXISTS secrets (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS attempts (
  key TEXT NOT NULL,
  at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS attempts_by_key ON attempts(key, at);
CREATE TABLE IF NOT EXISTS account_failures (
  account TEXT PRIMARY KEY,
  count INTEGER NOT NULL,
  last_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS comments (
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  photo_id TEXT NOT NULL REFERENCES photos(id) ON DELETE CASCADE,
  person TEXT NOT NULL,
  text TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (project_id, photo_id, person)
);
CREATE INDEX IF NOT EXISTS comments_by_photo ON comments(photo_id);
CREATE TABLE IF NOT EXISTS mail_outbox (
  id TEXT PRIMARY KEY,
  to_address TEXT NOT NULL,
  subject TEXT NOT NULL,
  body TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  next_attempt_at INTEGER NOT NULL,
  last_error TEXT
);
CREATE INDEX IF NOT EXISTS mail_outbox_due ON mail_outbox(next_attempt_at);
CREATE TABLE IF NOT EXISTS hash_slots (
  holder TEXT PRIMARY KEY,
  expires_at INTEGER NOT NULL
);
PRAGMA user_version = 11;
)sql";

// Columns added since the first schema, for databases written before them
// (older client sessions take their token hash as id).
struct AddedColumn {
  std::string_view table, column, definition;
};
constexpr AddedColumn kAddedColumns[] = {
    {"photos", "thumbnail_key", "TEXT"},
    {"users", "failed_sign_ins", "INTEGER NOT NULL DEFAULT 0"},
    {"users", "last_failed_sign_in_at", "INTEGER"},
    {"users", "last_sign_in_at", "INTEGER"},
    {"client_sessions", "id", "TEXT"},
    {"client_sessions", "source", "TEXT NOT NULL DEFAULT ''"},
    {"client_sessions", "created_at", "INTEGER NOT NULL DEFAULT 0"},
    // The desktop's id of the photo shown; photos uploaded before it have none.
    {"photos", "asset_id", "TEXT"},
    {"client_sessions", "person", "TEXT NOT NULL DEFAULT ''"},
    {"projects", "expires_at", "INTEGER"},
    {"projects", "client_download", "INTEGER NOT NULL DEFAULT 0"},
};

// Picks before people had names: one list per project, keyed without a
// person. Rebuilt with the person in the key, the old picks as nobody's.
constexpr std::string_view kPicksByPerson = R"sql(
CREATE TABLE picks_by_person (
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  photo_id TEXT NOT NULL REFERENCES photos(id) ON DELETE CASCADE,
  person TEXT NOT NULL DEFAULT '',
  picked_at INTEGER NOT NULL,
  PRIMARY KEY (project_id, photo_id, person)
);
INSERT INTO picks_by_person (project_id, photo_id, person, picked_at) SELECT project_id, photo_id, '', picked_at FROM picks;
DROP TABLE picks;
ALTER TABLE picks_by_person RENAME TO picks;
)sql";
constexpr std::string_view kFillSessionIds = "UPDATE client_sessions SET id = token_hash WHERE id IS NULL";

std::expected<void, std::string> add_missing_columns(sqlite3* db) {
  for (const auto& added : kAddedColumns) {
    auto present = first_row(db, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?", column0_int,
                             std::string(added.table), std::string(added.column));
    if (!present) return std::unexpected(present.error());
    if (*present) continue;
    TRY(sql::exec(db, "ALTER TABLE " + std::string(added.table) + " ADD COLUMN " + std::string(added.column) + " " +
                          std::string(added.definition)));
  }
  auto keyed = first_row(db, "SELECT 1 FROM pragma_table_info('picks') WHERE name = 'person'", column0_int);
  if (!keyed) return std::unexpected(keyed.error());
  if (!*keyed) TRY(sql::exec(db, kPicksByPerson));
  auto marked = first_row(db, "SELECT 1 FROM pragma_table_info('picks') WHERE name = 'unsure'", column0_int);
  if (!marked) return std::unexpected(marked.error());
  if (!*marked) TRY(sql::exec(db, "ALTER TABLE picks ADD COLUMN unsure INTEGER NOT NULL DEFAULT 0"));
  return sql::exec(db, kFillSessionIds);
}

}  // namespace

std::expected<void, std::string> bring_schema_up_to_date(sqlite3* db) {
  auto version = first_row(db, "PRAGMA user_version", column0_int);
  if (!version) return std::unexpected(version.error());
  sql::Transaction tx(db, sql::Transaction::Kind::Immediate);
  TRY(tx.begun());
  if (version->value_or(0) > 0) TRY(add_missing_columns(db));
  TRY(sql::exec(db, kSchema));
  return tx.commit();
}

}  // namespace loupewise::proofing
