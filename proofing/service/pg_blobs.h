#pragma once
// Photo bytes in the PostgreSQL database (the blobs table), for deployments
// whose service processes share no folder.
#include "service/blobs.h"
#include "service/pg_connection.h"

namespace loupewise::proofing {

class PgBlobs final : public BlobStore {
 public:
  // Uses the connections of `pool`, which must outlive this store.
  explicit PgBlobs(pg::Pool& pool) : pool_(&pool) {}

  std::expected<void, PutFailure> put(const std::string& key, std::string_view bytes) override;
  std::expected<std::string, std::string> get(const std::string& key) override;
  std::expected<void, std::string> remove(const std::string& key) override;
  std::expected<std::vector<std::string>, std::string> keys() override;

 private:
  pg::Pool* pool_;
};

}  // namespace loupewise::proofing
