#include "service/pg_schema.h"

#include <iterator>
#include <string_view>

#include "service/pg_connection.h"

namespace loupewise::proofing {
namespace {

// Migration N (from 1) brings the schema from version N-1 to N. Never edit
// one that has shipped: add the next.
constexpr std::string_view kMigrations[] = {
    R"sql(
CREATE TABLE users (
  id TEXT PRIMARY KEY,
  email TEXT NOT NULL,
  password_hash TEXT NOT NULL,
  failed_sign_ins INTEGER NOT NULL DEFAULT 0,
  last_failed_sign_in_at BIGINT,
  last_sign_in_at BIGINT
);
CREATE UNIQUE INDEX users_by_email ON users (lower(email));
CREATE TABLE sign_ins (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  created_at BIGINT NOT NULL
);
CREATE INDEX sign_ins_by_user ON sign_ins(user_id);
CREATE TABLE access_tokens (
  token_hash TEXT PRIMARY KEY,
  sign_in_id TEXT NOT NULL REFERENCES sign_ins(id) ON DELETE CASCADE,
  expires_at BIGINT NOT NULL
);
CREATE TABLE refresh_tokens (
  token_hash TEXT PRIMARY KEY,
  sign_in_id TEXT NOT NULL REFERENCES sign_ins(id) ON DELETE CASCADE,
  expires_at BIGINT NOT NULL,
  used_at BIGINT
);
CREATE INDEX access_tokens_by_sign_in ON access_tokens(sign_in_id);
CREATE INDEX refresh_tokens_by_sign_in ON refresh_tokens(sign_in_id);
CREATE TABLE projects (
  id TEXT PRIMARY KEY,
  seq BIGSERIAL NOT NULL,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  slug TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL,
  selection_limit BIGINT NOT NULL CHECK (selection_limit >= 1),
  source_folder_path TEXT,
  source_folder_id TEXT,
  status TEXT NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'submitted')),
  submitted_at BIGINT,
  access_code TEXT,
  access_code_created_at BIGINT,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL
);
CREATE INDEX projects_by_user ON projects(user_id, source_folder_id);
CREATE TABLE photos (
  id TEXT PRIMARY KEY,
  seq BIGSERIAL NOT NULL,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  original_file_name TEXT NOT NULL,
  blob_key TEXT NOT NULL UNIQUE,
  etag TEXT NOT NULL,
  thumbnail_key TEXT UNIQUE,
  byte_size BIGINT NOT NULL,
  width INTEGER NOT NULL,
  height INTEGER NOT NULL,
  created_at BIGINT NOT NULL,
  asset_id TEXT,
  UNIQUE (project_id, original_file_name)
);
CREATE INDEX photos_by_project ON photos(project_id, created_at, seq);
CREATE TABLE picks (
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  photo_id TEXT NOT NULL REFERENCES photos(id) ON DELETE CASCADE,
  picked_at BIGINT NOT NULL,
  PRIMARY KEY (project_id, photo_id)
);
CREATE INDEX picks_by_photo ON picks(photo_id);
CREATE TABLE client_sessions (
  token_hash TEXT PRIMARY KEY,
  seq BIGSERIAL NOT NULL,
  id TEXT NOT NULL UNIQUE,
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  source TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  expires_at BIGINT NOT NULL
);
CREATE INDEX client_sessions_by_source ON client_sessions(project_id, source, created_at);
CREATE TABLE secrets (
  name TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE attempts (
  key TEXT NOT NULL,
  at BIGINT NOT NULL
);
CREATE INDEX attempts_by_key ON attempts(key, at);
CREATE TABLE account_failures (
  account TEXT PRIMARY KEY,
  count INTEGER NOT NULL,
  last_at BIGINT NOT NULL
);
CREATE TABLE blobs (
  key TEXT PRIMARY KEY,
  bytes BYTEA NOT NULL
);
-- A pick in one round trip: the project's row stays locked only while the
-- server checks the limit and inserts, so picks on one busy gallery queue
-- for microseconds rather than for a client's round trips.
CREATE FUNCTION add_pick(p_project TEXT, p_photo TEXT, p_now BIGINT) RETURNS TEXT LANGUAGE plpgsql AS $$
DECLARE
  v_status TEXT;
  v_limit BIGINT;
BEGIN
  SELECT status, selection_limit INTO v_status, v_limit FROM projects WHERE id = p_project FOR UPDATE;
  IF NOT FOUND THEN RETURN 'no_such_photo'; END IF;
  IF v_status <> 'open' THEN RETURN 'submitted'; END IF;
  IF NOT EXISTS (SELECT 1 FROM photos WHERE id = p_photo AND project_id = p_project) THEN RETURN 'no_such_photo'; END IF;
  IF EXISTS (SELECT 1 FROM picks WHERE project_id = p_project AND photo_id = p_photo) THEN RETURN 'already_picked'; END IF;
  IF (SELECT COUNT(*) FROM picks WHERE project_id = p_project) >= v_limit THEN RETURN 'limit_reached'; END IF;
  INSERT INTO picks (project_id, photo_id, picked_at) VALUES (p_project, p_photo, p_now);
  RETURN 'picked';
END
$$;
)sql",
    R"sql(
CREATE TABLE comments (
  project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
  photo_id TEXT NOT NULL REFERENCES photos(id) ON DELETE CASCADE,
  person TEXT NOT NULL,
  text TEXT NOT NULL,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (project_id, photo_id, person)
);
CREATE INDEX comments_by_photo ON comments(photo_id);
)sql",
    R"sql(
ALTER TABLE client_sessions ADD COLUMN person TEXT NOT NULL DEFAULT '';
ALTER TABLE picks ADD COLUMN person TEXT NOT NULL DEFAULT '';
ALTER TABLE picks DROP CONSTRAINT picks_pkey;
ALTER TABLE picks ADD PRIMARY KEY (project_id, photo_id, person);
DROP FUNCTION add_pick(TEXT, TEXT, BIGINT);
-- As before, with the limit held per person.
CREATE FUNCTION add_pick(p_project TEXT, p_photo TEXT, p_person TEXT, p_now BIGINT) RETURNS TEXT
LANGUAGE plpgsql AS $$
DECLARE
  v_status TEXT;
  v_limit BIGINT;
BEGIN
  SELECT status, selection_limit INTO v_status, v_limit FROM projects WHERE id = p_project FOR UPDATE;
  IF NOT FOUND THEN RETURN 'no_such_photo'; END IF;
  IF v_status <> 'open' THEN RETURN 'submitted'; END IF;
  IF NOT EXISTS (SELECT 1 FROM photos WHERE id = p_photo AND project_id = p_project) THEN RETURN 'no_such_photo'; END IF;
  IF EXISTS (SELECT 1 FROM picks WHERE project_id = p_project AND photo_id = p_photo AND person = p_person) THEN
    RETURN 'already_picked';
  END IF;
  IF (SELECT COUNT(*) FROM picks WHERE project_id = p_project AND person = p_person) >= v_limit THEN
    RETURN 'limit_reached';
  END IF;
  INSERT INTO picks (project_id, photo_id, person, picked_at) VALUES (p_project, p_photo, p_person, p_now);
  RETURN 'picked';
END
$$;
)sql",
    R"sql(
ALTER TABLE picks ADD COLUMN unsure BOOLEAN NOT NULL DEFAULT false;
)sql",
    R"sql(
ALTER TABLE projects ADD COLUMN expires_at BIGINT;
ALTER TABLE projects ADD COLUMN client_download INTEGER NOT NULL DEFAULT 0;
CREATE TABLE mail_outbox (
  id TEXT PRIMARY KEY,
  to_address TEXT NOT NULL,
  subject TEXT NOT NULL,
  body TEXT NOT NULL,
  created_at BIGINT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  next_attempt_at BIGINT NOT NULL,
  last_error TEXT
);
CREATE INDEX mail_outbox_due ON mail_outbox(next_attempt_at);
)sql",
    R"sql(
CREATE TABLE hash_slots (
  holder TEXT PRIMARY KEY,
  expires_at BIGINT NOT NULL
);
)sql",
};

// Any constant the processes agree on: the lock that serialises migrations.
constexpr std::string_view kMigrationLock = "SELECT pg_advisory_xact_lock(7406210391)";

}  // namespace

int pg_schema_version() { return static_cast<int>(std::size(kMigrations)); }

std::expected<void, std::string> bring_pg_schema_up_to_date(PGconn* conn) {
  pg::Transaction tx(conn);
  if (auto begun = tx.begun(); !begun) return begun;
  for (std::string_view step : {kMigrationLock, std::string_view("CREATE TABLE IF NOT EXISTS schema_version "
                                                                 "(version INTEGER NOT NULL)")})
    if (auto ran = pg::exec(conn, step); !ran) return std::unexpected(ran.error());
  auto version = pg::exec(conn, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
  if (!version) return std::unexpected(version.error());
  const int from = static_cast<int>(version->int64(0, 0));
  if (from > pg_schema_version())
    return std::unexpected("The database was written by a newer version (schema " + std::to_string(from) + ")");
  for (int next = from + 1; next <= pg_schema_version(); ++next) {
    if (auto ran = pg::exec_script(conn, kMigrations[next - 1]); !ran) return ran;
    if (auto ran = pg::run(conn, "DELETE FROM schema_version"); !ran) return std::unexpected(ran.error());
    if (auto ran = pg::run(conn, "INSERT INTO schema_version (version) VALUES ($1)", next); !ran)
      return std::unexpected(ran.error());
  }
  return tx.commit();
}

}  // namespace loupewise::proofing
