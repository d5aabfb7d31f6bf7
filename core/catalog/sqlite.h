#pragma once
// Small RAII wrappers over the SQLite C API.
#include <sqlite3.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include <string_view>
#include <type_traits>
#include <utility>

namespace loupewise::sql {

// The text SQLite gives for the connection's last error.
std::string last_error(sqlite3* db);

// Owns one connection; closes it on destruction. Not copyable.
class Connection {
 public:
  Connection() = default;
  explicit Connection(sqlite3* db) : db_(db) {}
  Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  sqlite3* get() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }

 private:
  sqlite3* db_ = nullptr;
};

// Opens `path` with `flags`; extended result codes on, busy timeout 5000 ms.
std::expected<Connection, std::string> open(const std::string& path, int flags);

// Runs a batch of statements separated by semicolons.
std::expected<void, std::string> exec(sqlite3* db, std::string_view sql);

// One prepared statement. Bind indexes start at 1, column indexes at 0.
class Statement {
 public:
  // Prepares `sql`; check ok() or error() afterwards.
  Statement(sqlite3* db, std::string_view sql);
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  bool ok() const { return stmt_ != nullptr; }
  const std::string& error() const { return error_; }

  Statement& bind(int index, std::string_view text);
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, double value);
  Statement& bind(int index, bool value) { return bind(index, static_cast<std::int64_t>(value)); }
  Statement& bind(int index, const std::optional<std::string>& text);
  Statement& bind_null(int index);
  // Binds a copy of `bytes` as a blob.
  Statement& bind_blob(int index, std::span<const std::uint8_t> bytes);
  // Binds text without copying it: the characters must stay alive and
  // unchanged until the statement is reset or destroyed.
  Statement& bind_borrowed(int index, std::string_view text);

  // Steps once: true when a row is ready, false when done; an error text
  // when SQLite fails.
  std::expected<bool, std::string> step();
  // Steps until done; for statements without result rows.
  std::expected<void, std::string> run();
  // Clears bindings and rewinds for reuse.
  void reset();

  bool is_null(int col) const;
  std::string text(int col) const;
  std::optional<std::string> optional_text(int col) const;
  std::int64_t int64(int col) const;
  std::optional<std::int64_t> optional_int64(int col) const;
  double real(int col) const;
  // The column's bytes (empty for NULL).
  std::vector<std::uint8_t> blob(int col) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::string error_;
};

// Steps `statement` through its result rows and calls `read(statement)` for
// each while it holds the row. `read` returns nothing, or an
// std::expected<void, std::string> whose error stops the walk. Fails with
// SQLite's text of the first failing step, or with `read`'s error; the rows
// before it have been read.
template <typename Read>
std::expected<void, std::string> for_each_row(Statement& statement, Read&& read) {
  for (;;) {
    auto more = statement.step();
    if (!more) return std::unexpected(more.error());
    if (!*more) return {};
    if constexpr (std::is_void_v<std::invoke_result_t<Read&, Statement&>>) {
      read(statement);
    } else if (auto ok = read(statement); !ok) {
      return std::unexpected(ok.error());
    }
  }
}

// A transaction on one connection: BEGIN on construction, ROLLBACK on
// destruction unless committed, so an early return or an exception between
// the two drops the writes instead of leaving the transaction open to
// swallow every later statement of the connection. A transaction SQLite has
// already rolled back by itself (RAISE(ROLLBACK), a full disk) is not rolled
// back again.
class Transaction {
 public:
  enum class Kind { Deferred, Immediate };

  explicit Transaction(sqlite3* db, Kind kind = Kind::Deferred);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction() { rollback(); }

  // Whether BEGIN succeeded; the error is SQLite's text. Without it the
  // statements that follow run each on its own.
  const std::expected<void, std::string>& begun() const { return begun_; }

  // True while this transaction is begun, not yet committed or rolled back
  // here, and still open in SQLite.
  bool open() const;

  // COMMIT. On failure the error is SQLite's text, and a transaction still
  // open is rolled back. Fails with BEGIN's error when BEGIN failed.
  std::expected<void, std::string> commit();

  // ROLLBACK when the transaction is still open; nothing otherwise.
  void rollback();

 private:
  sqlite3* db_;
  std::expected<void, std::string> begun_;
  bool finished_ = false;
};

}  // namespace loupewise::sql
