// The SQLite store's attempt counters and failed sign-ins per account.
#include "service/sqlite_records.h"
#include "service/sqlite_rows.h"

namespace loupewise::proofing {

using namespace sql_rows;

Stored<void> SqliteRecords::record_attempt(const std::string& key, std::int64_t now) {
  std::lock_guard lock(mutex_);
  return run(db_.get(), "INSERT INTO attempts (key, at) VALUES (?, ?)", key, now);
}

Stored<AttemptWindow> SqliteRecords::attempts_since(const std::string& key, std::int64_t since) {
  std::lock_guard lock(mutex_);
  auto window = first_row(
      db_.get(), "SELECT COUNT(*), COALESCE(MIN(at), 0) FROM attempts WHERE key = ? AND at > ?",
      [](const sql::Statement& s) { return AttemptWindow{static_cast<int>(s.int64(0)), s.int64(1)}; }, key, since);
  if (!window) return std::unexpected(window.error());
  return window->value_or(AttemptWindow{});
}

Stored<std::optional<AccountFailures>> SqliteRecords::account_failures(const std::string& account) {
  std::lock_guard lock(mutex_);
  return first_row(
      db_.get(), "SELECT count, last_at FROM account_failures WHERE account = ?",
      [](const sql::Statement& s) { return AccountFailures{static_cast<int>(s.int64(0)), s.int64(1)}; }, account);
}

Stored<AccountFailures> SqliteRecords::record_account_failure(const std::string& account, std::int64_t now) {
  std::lock_guard lock(mutex_);
  auto failures = first_row(
      db_.get(),
      "INSERT INTO account_failures (account, count, last_at) VALUES (?1, 1, ?2) ON CONFLICT (account) DO UPDATE "
      "SET count = count + 1, last_at = ?2 RETURNING count, last_at",
      [](const sql::Statement& s) { return AccountFailures{static_cast<int>(s.int64(0)), s.int64(1)}; }, account,
      now);
  if (!failures) return std::unexpected(failures.error());
  return failures->value_or(AccountFailures{1, now});
}

Stored<void> SqliteRecords::clear_account_failures(const std::string& account) {
  std::lock_guard lock(mutex_);
  return run(db_.get(), "DELETE FROM account_failures WHERE account = ?", account);
}

}  // namespace loupewise::proofing
