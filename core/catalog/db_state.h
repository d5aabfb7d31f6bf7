#pragma once
// DbState: the one catalogue connection behind one lock. A Guard is the only
// way to reach the connection; the lock is not re-entrant.
#include <expected>
#include <memory>
#include <mutex>
#include <string>

#include "catalog/sqlite.h"

namespace loupewise {

class Checkpointer;

class DbState {
 public:
  explicit DbState(sql::Connection connection);
  DbState(const DbState&) = delete;
  DbState& operator=(const DbState&) = delete;
  // Stops the background checkpointer before the connection closes; the
  // close itself checkpoints what is left in the write-ahead log.
  ~DbState();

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

  // Moves the connection's checkpoints off the committing threads: SQLite's
  // automatic checkpoint is turned off and a background thread runs the
  // same passive checkpoint, under this lock, whenever a commit leaves the
  // write-ahead log at its threshold or above. The caller must not hold the
  // lock. On error the automatic checkpoint stays on. Calling it again does
  // nothing.
  std::expected<void, std::string> start_background_checkpoints();

  // Blocks until the background checkpointer has nothing requested or
  // running; returns at once without one. The caller must not hold the lock.
  void wait_for_checkpoints();

 private:
  void checkpoint();

  std::mutex mutex_;
  sql::Connection connection_;
  std::unique_ptr<Checkpointer> checkpointer_;
};

}  // namespace loupewise
