// The SQLite store's places for password hashes shared by every process.
#include "service/sqlite_records.h"
#include "service/sqlite_rows.h"

namespace loupewise::proofing {

using namespace sql_rows;

Stored<bool> SqliteRecords::enter_hash_slot(const std::string& holder, std::int64_t now, std::int64_t lease_ms,
                                            int capacity) {
  std::lock_guard lock(mutex_);
  // Immediate: another process counting at the same time waits for this commit.
  sql::Transaction tx(db_.get(), sql::Transaction::Kind::Immediate);
  TRY(tx.begun());
  TRY(run(db_.get(), "DELETE FROM hash_slots WHERE expires_at <= ?", now));
  auto taken = first_row(
      db_.get(),
      "INSERT INTO hash_slots (holder, expires_at) SELECT ?1, ?2 WHERE (SELECT COUNT(*) FROM hash_slots) < ?3 "
      "RETURNING 1",
      column0_int, holder, now + lease_ms, static_cast<std::int64_t>(capacity));
  if (!taken) return std::unexpected(taken.error());
  TRY(tx.commit());
  return taken->has_value();
}

Stored<void> SqliteRecords::leave_hash_slot(const std::string& holder) {
  std::lock_guard lock(mutex_);
  return run(db_.get(), "DELETE FROM hash_slots WHERE holder = ?", holder);
}

}  // namespace loupewise::proofing
