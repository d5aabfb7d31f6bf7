#pragma once
// DbState: the one catalogue connection behind one lock. A Guard is the only
// way to reach the connection; the lock is not re-entrant.
#include <mutex>

#include "catalog/sqlite.h"

namespace loupewise {

class DbState {
 public:
  explicit DbState(sql::Connection connection) : connection_(std::move(connection)) {}
  DbState(const DbState&) = delete;
  DbState& operator=(const DbState&) = delete;

  // Holds the lock for its lifetime.
  class Guard {
   public:
    explicit Guard(DbState& state) : lock_(state.mutex_), db_(state.connection_.get()) {}
    sqlite3* get() const { return db_; }

   private:
    std::unique_lock<std::mutex> lock_;
    sqlite3* db_;
  };

  // Blocks until the connection is free.
  Guard lock() { return Guard(*this); }

 private:
  std::mutex mutex_;
  sql::Connection connection_;
};

}  // namespace loupewise
