#pragma once
// Small helpers the SQLite record store runs its statements through.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/sqlite.h"

namespace loupewise::proofing::sql_rows {

#define TRY(expr)                                             \
  do {                                                        \
    auto try_result_ = (expr);                                \
    if (!try_result_) return std::unexpected(try_result_.error()); \
  } while (0)

inline void bind_value(sql::Statement& s, int index, const std::string& text) { s.bind(index, std::string_view(text)); }
inline void bind_value(sql::Statement& s, int index, const std::optional<std::string>& text) { s.bind(index, text); }
inline void bind_value(sql::Statement& s, int index, std::int64_t value) { s.bind(index, value); }
inline void bind_value(sql::Statement& s, int index, int value) { s.bind(index, value); }
inline void bind_value(sql::Statement& s, int index, const std::optional<std::int64_t>& value) {
  if (value) s.bind(index, *value);
  else s.bind(index, std::optional<std::string>());
}

// Runs a statement that returns no rows.
template <class... Args>
std::expected<void, std::string> run(sqlite3* db, std::string_view text, const Args&... args) {
  sql::Statement s(db, text);
  if (!s.ok()) return std::unexpected(s.error());
  int index = 0;
  (bind_value(s, ++index, args), ...);
  return s.run();
}

// Runs a statement and answers its first row read by `read`, if any.
template <class Read, class... Args>
auto first_row(sqlite3* db, std::string_view text, Read read, const Args&... args)
    -> std::expected<std::optional<decltype(read(std::declval<const sql::Statement&>()))>, std::string> {
  sql::Statement s(db, text);
  if (!s.ok()) return std::unexpected(s.error());
  int index = 0;
  (bind_value(s, ++index, args), ...);
  auto row = s.step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::nullopt;
  return read(s);
}

// Runs a statement and answers every row read by `read`.
template <class Read, class... Args>
auto all_rows(sqlite3* db, std::string_view text, Read read, const Args&... args)
    -> std::expected<std::vector<decltype(read(std::declval<const sql::Statement&>()))>, std::string> {
  sql::Statement s(db, text);
  if (!s.ok()) return std::unexpected(s.error());
  int index = 0;
  (bind_value(s, ++index, args), ...);
  std::vector<decltype(read(std::declval<const sql::Statement&>()))> rows;
  TRY(sql::for_each_row(s, [&](const sql::Statement& row) { rows.push_back(read(row)); }));
  return rows;
}

inline std::string column0_text(const sql::Statement& s) { return s.text(0); }
inline std::int64_t column0_int(const sql::Statement& s) { return s.int64(0); }

// While it lives, commits wait until the log is on the disk
// (synchronous=FULL), so a power loss cannot take back a change the client
// was told is stored; other commits keep synchronous=NORMAL.
class FullSync {
 public:
  explicit FullSync(sqlite3* db) : db_(db) { (void)sql::exec(db_, "PRAGMA synchronous = FULL"); }
  ~FullSync() { (void)sql::exec(db_, "PRAGMA synchronous = NORMAL"); }
  FullSync(const FullSync&) = delete;
  FullSync& operator=(const FullSync&) = delete;

 private:
  sqlite3* db_;
};

// True when `error` is SQLite's text for a full disk or database.
inline bool storage_full(const std::string& error) { return error.find(sqlite3_errstr(SQLITE_FULL)) != std::string::npos; }

}  // namespace loupewise::proofing::sql_rows
