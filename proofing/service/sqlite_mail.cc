// The SQLite store's mail waiting to go out, and the owners' addresses it goes to.
#include "service/sqlite_records.h"
#include "service/sqlite_rows.h"

namespace loupewise::proofing {

using namespace sql_rows;

Stored<std::vector<MailRecord>> SqliteRecords::claim_mail(std::int64_t now, std::int64_t hold_ms, int limit) {
  std::lock_guard lock(mutex_);
  sql::Transaction tx(db_.get(), sql::Transaction::Kind::Immediate);
  TRY(tx.begun());
  auto due = all_rows(
      db_.get(),
      "SELECT id, to_address, subject, body, created_at, attempts, next_attempt_at FROM mail_outbox "
      "WHERE next_attempt_at <= ? ORDER BY next_attempt_at, created_at LIMIT ?",
      [](const sql::Statement& s) {
        return MailRecord{s.text(0), s.text(1), s.text(2), s.text(3), s.int64(4), static_cast<int>(s.int64(5)),
                          s.int64(6)};
      },
      now, static_cast<std::int64_t>(limit));
  if (!due) return std::unexpected(due.error());
  for (auto& mail : *due) {
    mail.attempts += 1;
    mail.next_attempt_at = now + hold_ms;
    TRY(run(db_.get(), "UPDATE mail_outbox SET attempts = ?, next_attempt_at = ? WHERE id = ?",
            static_cast<std::int64_t>(mail.attempts), mail.next_attempt_at, mail.id));
  }
  TRY(tx.commit());
  return std::move(*due);
}

Stored<void> SqliteRecords::mail_sent(const std::string& id) {
  std::lock_guard lock(mutex_);
  return run(db_.get(), "DELETE FROM mail_outbox WHERE id = ?", id);
}

Stored<void> SqliteRecords::mail_failed(const std::string& id, std::int64_t next_attempt_at, const std::string& error) {
  std::lock_guard lock(mutex_);
  return run(db_.get(), "UPDATE mail_outbox SET next_attempt_at = ?, last_error = ? WHERE id = ?", next_attempt_at,
             error, id);
}

Stored<std::optional<std::string>> SqliteRecords::user_email(const std::string& user_id) {
  std::lock_guard lock(mutex_);
  return first_row(db_.get(), "SELECT email FROM users WHERE id = ?", [](const sql::Statement& s) { return s.text(0); },
                   user_id);
}

}  // namespace loupewise::proofing
