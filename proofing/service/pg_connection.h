#pragma once
// libpq underneath the PostgreSQL stores: a pool of connections and
// statements run with bound parameters only (text, or bytes sent as binary).
#include <libpq-fe.h>

#include <condition_variable>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Returns the error of an expected that failed.
#define PG_TRY(expr)                                               \
  do {                                                             \
    auto pg_try_result_ = (expr);                                  \
    if (!pg_try_result_) return std::unexpected(pg_try_result_.error()); \
  } while (0)

namespace loupewise::proofing::pg {

// Bytes bound as a binary parameter (a bytea column).
struct Bytes {
  std::string_view data;
};

// One bound parameter: null, text, or binary bytes.
struct Param {
  std::optional<std::string> value;
  bool binary = false;
};

inline Param param(const std::string& text) { return {text, false}; }
inline Param param(std::string_view text) { return {std::string(text), false}; }
inline Param param(const char* text) { return {std::string(text), false}; }
inline Param param(const std::optional<std::string>& text) { return {text, false}; }
inline Param param(std::int64_t value) { return {std::to_string(value), false}; }
inline Param param(int value) { return {std::to_string(value), false}; }
inline Param param(const std::optional<std::int64_t>& value) {
  return {value ? std::optional(std::to_string(*value)) : std::nullopt, false};
}
inline Param param(Bytes bytes) { return {std::string(bytes.data), true}; }

struct ResultFree {
  void operator()(PGresult* r) const { PQclear(r); }
};

// The rows of a statement that succeeded. Columns are read as text unless the
// statement asked for binary results.
class Rows {
 public:
  explicit Rows(PGresult* result) : result_(result) {}
  int size() const { return PQntuples(result_.get()); }
  bool empty() const { return size() == 0; }
  bool null(int row, int col) const { return PQgetisnull(result_.get(), row, col) != 0; }
  std::string text(int row, int col) const;
  std::optional<std::string> optional_text(int row, int col) const;
  std::int64_t int64(int row, int col) const;
  std::optional<std::int64_t> optional_int64(int row, int col) const;
  // Rows the statement changed (INSERT, UPDATE, DELETE).
  std::int64_t changed() const;

 private:
  std::unique_ptr<PGresult, ResultFree> result_;
};

using Ran = std::expected<Rows, std::string>;

// Runs one statement with `params` bound as $1, $2, …; binary_result asks
// for the columns as bytes. Errors carry the SQLSTATE ("[53100] …"), after
// kStoreUnavailable (outcome.h) when the connection broke or the server is
// down or shutting down.
Ran exec(PGconn* conn, std::string_view sql, const std::vector<Param>& params = {}, bool binary_result = false);

// Runs statements without parameters, several at once (a schema).
std::expected<void, std::string> exec_script(PGconn* conn, std::string_view sql);

// As exec, with the arguments turned into parameters.
template <class... Args>
Ran run(PGconn* conn, std::string_view sql, const Args&... args) {
  return exec(conn, sql, std::vector<Param>{param(args)...});
}

// True for an error of a full disk (SQLSTATE 53100).
bool storage_full(const std::string& error);

// Connections to one database, at most `size`, made when first needed and
// made again when they broke. A lease waits for a free one.
class Pool {
 public:
  // Connects once to check that the database answers. `conninfo` is a
  // libpq connection string or postgresql:// URI; it is never logged.
  static std::expected<std::unique_ptr<Pool>, std::string> open(const std::string& conninfo, int size);
  ~Pool();

  class Lease {
   public:
    Lease(Pool& pool, PGconn* conn) : pool_(&pool), conn_(conn) {}
    Lease(Lease&& other) noexcept : pool_(other.pool_), conn_(other.conn_) { other.conn_ = nullptr; }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease() {
      if (conn_) pool_->give_back(conn_);
    }
    PGconn* get() const { return conn_; }

   private:
    Pool* pool_;
    PGconn* conn_;
  };

  // A connection for this thread until the lease goes; fails when the
  // database cannot be reached.
  std::expected<Lease, std::string> lease();

 private:
  Pool(std::string conninfo, int size) : conninfo_(std::move(conninfo)), size_(size) {}
  std::expected<PGconn*, std::string> connect() const;
  void give_back(PGconn* conn);

  const std::string conninfo_;
  const int size_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<PGconn*> idle_;
  int open_ = 0;
};

// Inside a transaction: its commit waits until the log is on the disk (the
// connections' other commits do not), so a power loss cannot take back what
// the client was told is stored.
std::expected<void, std::string> durable_commit(PGconn* conn);

// A transaction on one connection: rolled back unless committed.
class Transaction {
 public:
  explicit Transaction(PGconn* conn);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  std::expected<void, std::string> begun() const { return begun_; }
  std::expected<void, std::string> commit();

 private:
  PGconn* conn_;
  std::expected<void, std::string> begun_;
  bool done_ = false;
};

}  // namespace loupewise::proofing::pg
