#include "catalog/reader_pool.h"

#include "catalog/connection.h"

namespace loupewise {

ReaderPool::Lease::~Lease() {
  if (!connection_) return;
  if (sqlite3_get_autocommit(connection_.get()) == 0) (void)sql::exec(connection_.get(), "ROLLBACK");
  pool_->give_back(std::move(connection_));
}

std::expected<ReaderPool::Lease, std::string> ReaderPool::acquire() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      sql::Connection connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(connection));
    }
  }
  if (path_.empty()) return std::unexpected("No catalogue file to read");
  auto opened = open_catalogue_reader(path_);
  if (!opened) return std::unexpected(opened.error());
  return Lease(*this, std::move(*opened));
}

void ReaderPool::give_back(sql::Connection connection) {
  std::lock_guard lock(mutex_);
  if (idle_.size() < kKeptIdle) idle_.push_back(std::move(connection));
}

}  // namespace loupewise
