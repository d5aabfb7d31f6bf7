// The PostgreSQL store's client sessions, the sweep of expired rows, the kept
// secrets and the attempt counters.
#include "service/pg_records.h"
#include "service/pg_rows.h"

namespace loupewise::proofing {
namespace {

using namespace pg_rows;

ClientSessionRecord read_session(const pg::Rows& r, int i) {
  return ClientSessionRecord{r.text(i, 0), r.text(i, 1), r.text(i, 2), r.int64(i, 3), r.int64(i, 4), r.text(i, 5)};
}

std::string session_query(std::string_view where) {
  return "SELECT id, project_id, source, created_at, expires_at, person FROM client_sessions WHERE " + std::string(where);
}

AccountFailures read_failures(const pg::Rows& r, int i) {
  return AccountFailures{static_cast<int>(r.int64(i, 0)), r.int64(i, 1)};
}

}  // namespace

Stored<void> PgRecords::add_client_session(const std::string& session_hash, const ClientSessionRecord& session,
                                           int max_per_source) {
  LEASE(db);
  pg::Transaction tx(db);
  PG_TRY(tx.begun());
  PG_TRY(pg::run(db,
                 "INSERT INTO client_sessions (token_hash, id, project_id, source, created_at, expires_at, person) "
                 "VALUES ($1, $2, $3, $4, $5, $6, $7)",
                 session_hash, session.id, session.project_id, session.source, session.created_at,
                 session.expires_at, session.person));
  PG_TRY(pg::run(db,
                 "DELETE FROM client_sessions WHERE token_hash IN (SELECT token_hash FROM client_sessions "
                 "WHERE project_id = $1 AND source = $2 ORDER BY created_at DESC, seq DESC OFFSET $3)",
                 session.project_id, session.source, max_per_source));
  return tx.commit();
}

Stored<std::optional<ClientSessionRecord>> PgRecords::find_client_session(const std::string& session_hash,
                                                                          std::int64_t now) {
  LEASE(db);
  ROWS(rows, db, session_query("token_hash = $1 AND expires_at > $2"), session_hash, now);
  return first_of(*rows, read_session);
}

Stored<std::optional<std::string>> PgRecords::find_sign_in_user(const std::string& sign_in_id) {
  LEASE(db);
  ROWS(rows, db, "SELECT user_id FROM sign_ins WHERE id = $1", sign_in_id);
  return first_of(*rows, text0);
}

Stored<std::int64_t> PgRecords::purge_expired(std::int64_t now) {
  LEASE(db);
  pg::Transaction tx(db);
  PG_TRY(tx.begun());
  std::int64_t removed = 0;
  for (std::string_view statement : {
           "DELETE FROM client_sessions WHERE expires_at <= $1",
           "DELETE FROM access_tokens WHERE expires_at <= $1",
           "DELETE FROM refresh_tokens WHERE expires_at <= $1",
           "DELETE FROM sign_ins WHERE created_at <= $1 AND NOT EXISTS "
           "(SELECT 1 FROM refresh_tokens WHERE sign_in_id = sign_ins.id)",
           "DELETE FROM attempts WHERE at <= $1 - 86400000",
           "DELETE FROM account_failures WHERE last_at <= $1 - 86400000",
       }) {
    ROWS(gone, db, statement, now);
    removed += gone->changed();
  }
  PG_TRY(tx.commit());
  return removed;
}

Stored<std::string> PgRecords::kept_secret(const std::string& name, const std::string& candidate) {
  LEASE(db);
  PG_TRY(pg::run(db, "INSERT INTO secrets (name, value) VALUES ($1, $2) ON CONFLICT DO NOTHING", name, candidate));
  ROWS(kept, db, "SELECT value FROM secrets WHERE name = $1", name);
  if (kept->empty()) return std::unexpected(std::string("the secret was not kept"));
  return kept->text(0, 0);
}

Stored<void> PgRecords::record_attempt(const std::string& key, std::int64_t now) {
  LEASE(db);
  PG_TRY(pg::run(db, "INSERT INTO attempts (key, at) VALUES ($1, $2)", key, now));
  return {};
}

Stored<AttemptWindow> PgRecords::attempts_since(const std::string& key, std::int64_t since) {
  LEASE(db);
  ROWS(rows, db, "SELECT COUNT(*), COALESCE(MIN(at), 0) FROM attempts WHERE key = $1 AND at > $2", key, since);
  return AttemptWindow{static_cast<int>(rows->int64(0, 0)), rows->int64(0, 1)};
}

Stored<std::optional<AccountFailures>> PgRecords::account_failures(const std::string& account) {
  LEASE(db);
  ROWS(rows, db, "SELECT count, last_at FROM account_failures WHERE account = $1", account);
  return first_of(*rows, read_failures);
}

Stored<AccountFailures> PgRecords::record_account_failure(const std::string& account, std::int64_t now) {
  LEASE(db);
  ROWS(rows, db,
       "INSERT INTO account_failures (account, count, last_at) VALUES ($1, 1, $2) ON CONFLICT (account) DO UPDATE "
       "SET count = account_failures.count + 1, last_at = $2 RETURNING count, last_at",
       account, now);
  return read_failures(*rows, 0);
}

Stored<void> PgRecords::clear_account_failures(const std::string& account) {
  LEASE(db);
  PG_TRY(pg::run(db, "DELETE FROM account_failures WHERE account = $1", account));
  return {};
}

}  // namespace loupewise::proofing
