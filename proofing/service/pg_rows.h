#pragma once
// Small helpers the PostgreSQL stores read rows and lease connections with.
#include <optional>
#include <string>
#include <vector>

#include "service/pg_connection.h"

// A pooled connection for one operation, or the error of getting one.
#define LEASE(name)                                      \
  auto name##_lease = pool_->lease();                    \
  if (!name##_lease) return std::unexpected(name##_lease.error()); \
  PGconn* name = name##_lease->get()

// The rows of a statement, or the error returned.
#define ROWS(name, ...)                   \
  auto name = pg::run(__VA_ARGS__);       \
  if (!name) return std::unexpected(name.error())

namespace loupewise::proofing::pg_rows {

template <class Read>
auto all_of(const pg::Rows& rows, Read read) {
  std::vector<decltype(read(rows, 0))> out;
  out.reserve(rows.size());
  for (int i = 0; i < rows.size(); ++i) out.push_back(read(rows, i));
  return out;
}

template <class Read>
auto first_of(const pg::Rows& rows, Read read) -> std::optional<decltype(read(rows, 0))> {
  if (rows.empty()) return std::nullopt;
  return read(rows, 0);
}

inline std::string text0(const pg::Rows& r, int i) { return r.text(i, 0); }

}  // namespace loupewise::proofing::pg_rows
