// The SQLite store's client sessions, the sweep of expired rows and the kept
// secrets.
#include "service/sqlite_records.h"
#include "service/sqlite_rows.h"

namespace loupewise::proofing {
namespace {

using namespace sql_rows;

constexpr std::string_view kSessionColumns = "id, project_id, source, created_at, expires_at, person";

ClientSessionRecord read_session(const sql::Statement& s) {
  return ClientSessionRecord{s.text(0), s.text(1), s.text(2), s.int64(3), s.int64(4), s.text(5)};
}

std::string session_query(std::string_view where) {
  return "SELECT " + std::string(kSessionColumns) + " FROM client_sessions WHERE " + std::string(where);
}

}  // namespace

Stored<void> SqliteRecords::add_client_session(const std::string& session_hash, const ClientSessionRecord& session,
                                               int max_per_source) {
  std::lock_guard lock(mutex_);
  sql::Transaction tx(db_.get(), sql::Transaction::Kind::Immediate);
  TRY(tx.begun());
  TRY(run(db_.get(),
          "INSERT INTO client_sessions (token_hash, id, project_id, source, created_at, expires_at, person) "
          "VALUES (?, ?, ?, ?, ?, ?, ?)",
          session_hash, session.id, session.project_id, session.source, session.created_at, session.expires_at,
          session.person));
  TRY(run(db_.get(),
          "DELETE FROM client_sessions WHERE token_hash IN (SELECT token_hash FROM client_sessions "
          "WHERE project_id = ? AND source = ? ORDER BY created_at DESC, rowid DESC LIMIT -1 OFFSET ?)",
          session.project_id, session.source, max_per_source));
  return tx.commit();
}

Stored<std::optional<ClientSessionRecord>> SqliteRecords::find_client_session(const std::string& session_hash,
                                                                              std::int64_t now) {
  std::lock_guard lock(mutex_);
  return first_row(db_.get(), session_query("token_hash = ? AND expires_at > ?"), read_session, session_hash, now);
}

Stored<std::optional<std::string>> SqliteRecords::find_sign_in_user(const std::string& sign_in_id) {
  std::lock_guard lock(mutex_);
  return first_row(db_.get(), "SELECT user_id FROM sign_ins WHERE id = ?", column0_text, sign_in_id);
}

Stored<std::int64_t> SqliteRecords::purge_expired(std::int64_t now) {
  std::lock_guard lock(mutex_);
  sql::Transaction tx(db_.get(), sql::Transaction::Kind::Immediate);
  TRY(tx.begun());
  std::int64_t removed = 0;
  for (std::string_view statement : {
           "DELETE FROM client_sessions WHERE expires_at <= ?1",
           "DELETE FROM access_tokens WHERE expires_at <= ?1",
           "DELETE FROM refresh_tokens WHERE expires_at <= ?1",
           "DELETE FROM sign_ins WHERE created_at <= ?1 AND NOT EXISTS "
           "(SELECT 1 FROM refresh_tokens WHERE sign_in_id = sign_ins.id)",
           "DELETE FROM attempts WHERE at <= ?1 - 86400000",
           "DELETE FROM account_failures WHERE last_at <= ?1 - 86400000",
       }) {
    TRY(run(db_.get(), statement, now));
    removed += sqlite3_changes(db_.get());
  }
  TRY(tx.commit());
  return removed;
}

Stored<std::string> SqliteRecords::kept_secret(const std::string& name, const std::string& candidate) {
  std::lock_guard lock(mutex_);
  TRY(run(db_.get(), "INSERT OR IGNORE INTO secrets (name, value) VALUES (?, ?)", name, candidate));
  auto kept = first_row(db_.get(), "SELECT value FROM secrets WHERE name = ?", column0_text, name);
  if (!kept) return std::unexpected(kept.error());
  if (!*kept) return std::unexpected(std::string("the secret was not kept"));
  return std::move(**kept);
}

}  // namespace loupewise::proofing
