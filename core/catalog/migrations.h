#pragma once
// Numbered schema migrations with a copy of the database taken before any runs.
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "app/host.h"
#include "catalog/db_state.h"

namespace loupewise {

struct Migration {
  int version;
  std::string_view name;
  std::string_view sql;
};

// The compiled-in migrations, in order.
std::span<const Migration> migration_registry();

// Brings the schema up to date: creates schema_migrations, reads the current
// version, copies the database into the backups folder once when anything is
// pending, then applies and records each pending migration in order.
std::expected<void, std::string> run_migrations(DbState& db, Host& host,
                                                std::span<const Migration> registry = migration_registry());

}  // namespace loupewise
