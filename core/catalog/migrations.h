#pragma once
// Numbered schema migrations with a copy of the database taken before any runs.
#include <expected>
#include <filesystem>
#include <functional>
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

// Called before each statement of a migration (`statement` counts from 0)
// and once more, with `statement` equal to the number of statements, before
// its version is recorded. An error stops the migration there as a failing
// statement would. Tests use it to fail or kill a migration between two
// statements; the app passes none.
using MigrationFault = std::function<std::expected<void, std::string>(int version, std::size_t statement)>;

// Applies the migrations of `registry` newer than the version recorded in
// schema_migrations (created when missing), in order. Each migration runs
// with its version record in one transaction: it is applied whole or not at
// all. A statement "ALTER TABLE t ADD COLUMN c …" is skipped when t already
// has c, so a migration half applied by an earlier build (its columns there,
// its version not recorded) completes instead of failing. Fails with
// "Migration v{n} ({name}) failed: {e}" or "Failed to record migration
// v{n}: {e}"; the migrations before it stay applied.
// `before` runs once, before the first pending migration; its error stops
// everything. The caller holds the connection.
using BeforeMigrating = std::function<std::expected<void, std::string>(int first_version)>;
std::expected<void, std::string> apply_migrations(sqlite3* db, std::span<const Migration> registry,
                                                  const BeforeMigrating& before = {}, const MigrationFault& fault = {});

// Brings the schema up to date: creates schema_migrations, reads the current
// version, copies the database into the backups folder once when anything is
// pending, then applies each pending migration as apply_migrations does. A
// copy taken before the same first pending version by an earlier start that
// failed to migrate is kept as the backup instead of taking another.
std::expected<void, std::string> run_migrations(DbState& db, Host& host,
                                                std::span<const Migration> registry = migration_registry(),
                                                const MigrationFault& fault = {});

// True when the database file at `path` opens and every pending migration
// of `registry` applies to it cleanly (tried on a copy in memory; the file
// is not changed).
bool migrates_cleanly(const std::filesystem::path& path, std::span<const Migration> registry = migration_registry());

}  // namespace loupewise
