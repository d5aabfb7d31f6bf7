// The PostgreSQL store's places for password hashes shared by every process.
#include "service/pg_records.h"
#include "service/pg_rows.h"

namespace loupewise::proofing {
namespace {

// Any constant the processes agree on: the lock that lets one process at a
// time count and take places.
constexpr std::string_view kHashSlotLock = "SELECT pg_advisory_xact_lock(7406210392)";

}  // namespace

Stored<bool> PgRecords::enter_hash_slot(const std::string& holder, std::int64_t now, std::int64_t lease_ms,
                                        int capacity) {
  LEASE(db);
  pg::Transaction tx(db);
  PG_TRY(tx.begun());
  // Under the lock each statement sees every place taken before it, so two
  // processes never both take the last one.
  PG_TRY(pg::run(db, kHashSlotLock));
  PG_TRY(pg::run(db, "DELETE FROM hash_slots WHERE expires_at <= $1", now));
  ROWS(taken, db,
       "INSERT INTO hash_slots (holder, expires_at) SELECT $1, $2 WHERE (SELECT COUNT(*) FROM hash_slots) < $3 "
       "RETURNING 1",
       holder, now + lease_ms, static_cast<std::int64_t>(capacity));
  PG_TRY(tx.commit());
  return !taken->empty();
}

Stored<void> PgRecords::leave_hash_slot(const std::string& holder) {
  LEASE(db);
  PG_TRY(pg::run(db, "DELETE FROM hash_slots WHERE holder = $1", holder));
  return {};
}

}  // namespace loupewise::proofing
