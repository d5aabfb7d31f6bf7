#include "service/pg_blobs.h"

#include "service/pg_rows.h"

namespace loupewise::proofing {

using namespace pg_rows;

std::expected<void, PutFailure> PgBlobs::put(const std::string& key, std::string_view bytes) {
  auto lease = pool_->lease();
  if (!lease) return std::unexpected(PutFailure{lease.error(), false});
  auto failed = [](const std::string& error) { return std::unexpected(PutFailure{error, pg::storage_full(error)}); };
  pg::Transaction tx(lease->get());
  if (auto begun = tx.begun(); !begun) return failed(begun.error());
  if (auto durable = pg::durable_commit(lease->get()); !durable) return failed(durable.error());
  auto stored = pg::run(lease->get(),
                        "INSERT INTO blobs (key, bytes) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET bytes = $2",
                        key, pg::Bytes{bytes});
  if (!stored) return failed(stored.error());
  if (auto committed = tx.commit(); !committed) return failed(committed.error());
  return {};
}

std::expected<std::string, std::string> PgBlobs::get(const std::string& key) {
  LEASE(db);
  auto rows = pg::exec(db, "SELECT bytes FROM blobs WHERE key = $1", {pg::param(key)}, true);
  if (!rows) return std::unexpected(rows.error());
  if (rows->empty()) return std::unexpected("No photo bytes under " + key);
  return rows->text(0, 0);
}

std::expected<void, std::string> PgBlobs::remove(const std::string& key) {
  LEASE(db);
  PG_TRY(pg::run(db, "DELETE FROM blobs WHERE key = $1", key));
  return {};
}

std::expected<std::vector<std::string>, std::string> PgBlobs::keys() {
  LEASE(db);
  ROWS(rows, db, "SELECT key FROM blobs");
  return all_of(*rows, text0);
}

}  // namespace loupewise::proofing
