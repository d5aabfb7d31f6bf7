// The PostgreSQL store's mail waiting to go out, and the owners' addresses it
// goes to. A claim skips messages another process holds locked, so each goes
// out from one process.
#include "service/pg_records.h"
#include "service/pg_rows.h"

namespace loupewise::proofing {

using namespace pg_rows;

Stored<std::vector<MailRecord>> PgRecords::claim_mail(std::int64_t now, std::int64_t hold_ms, int limit) {
  LEASE(db);
  ROWS(rows, db,
       "UPDATE mail_outbox SET attempts = attempts + 1, next_attempt_at = $2 WHERE id IN ("
       "SELECT id FROM mail_outbox WHERE next_attempt_at <= $1 ORDER BY next_attempt_at, created_at LIMIT $3 "
       "FOR UPDATE SKIP LOCKED) "
       "RETURNING id, to_address, subject, body, created_at, attempts, next_attempt_at",
       now, now + hold_ms, static_cast<std::int64_t>(limit));
  return all_of(*rows, [](const pg::Rows& r, int i) {
    return MailRecord{r.text(i, 0), r.text(i, 1), r.text(i, 2), r.text(i, 3),
                      r.int64(i, 4), static_cast<int>(r.int64(i, 5)), r.int64(i, 6)};
  });
}

Stored<void> PgRecords::mail_sent(const std::string& id) {
  LEASE(db);
  PG_TRY(pg::run(db, "DELETE FROM mail_outbox WHERE id = $1", id));
  return {};
}

Stored<void> PgRecords::mail_failed(const std::string& id, std::int64_t next_attempt_at, const std::string& error) {
  LEASE(db);
  PG_TRY(pg::run(db, "UPDATE mail_outbox SET next_attempt_at = $1, last_error = $2 WHERE id = $3", next_attempt_at,
                 error, id));
  return {};
}

Stored<std::optional<std::string>> PgRecords::user_email(const std::string& user_id) {
  LEASE(db);
  ROWS(rows, db, "SELECT email FROM users WHERE id = $1", user_id);
  return first_of(*rows, [](const pg::Rows& r, int i) { return r.text(i, 0); });
}

}  // namespace loupewise::proofing
