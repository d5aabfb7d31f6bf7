#pragma once
// ReaderPool: read-only connections to the catalogue file, for the queries
// that must not wait for the writer. The catalogue is in WAL mode, so each
// query reads the last committed state while a write goes on beside it.
// Connections are opened on first need and kept for the next query; each is
// used by one thread at a time.
#include <cstddef>
#include <expected>
#include <mutex>
#include <string>
#include <vector>

#include "catalog/sqlite.h"

namespace loupewise {

class ReaderPool {
 public:
  // Idle connections kept open; more may be in use at once, and those
  // beyond this are closed when given back.
  static constexpr std::size_t kKeptIdle = 4;

  // Readers of the database file at `path`; nothing is opened yet. An empty
  // path (a catalogue without a file) makes every acquire fail.
  explicit ReaderPool(std::string path) : path_(std::move(path)) {}
  ReaderPool(const ReaderPool&) = delete;
  ReaderPool& operator=(const ReaderPool&) = delete;

  // One connection, given back to the pool when the lease ends; any read
  // transaction left open on it is ended first, so no lease keeps an old
  // snapshot alive. Statements on it must end before the lease does.
  class Lease {
   public:
    Lease(ReaderPool& pool, sql::Connection connection) : pool_(&pool), connection_(std::move(connection)) {}
    Lease(Lease&& other) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    ~Lease();
    sqlite3* get() const { return connection_.get(); }

   private:
    ReaderPool* pool_;
    sql::Connection connection_;
  };

  // An idle connection, or a new one (open_catalogue_reader's errors, or
  // "No catalogue file to read" without a path).
  std::expected<Lease, std::string> acquire();

 private:
  void give_back(sql::Connection connection);

  const std::string path_;
  std::mutex mutex_;
  std::vector<sql::Connection> idle_;
};

}  // namespace loupewise
