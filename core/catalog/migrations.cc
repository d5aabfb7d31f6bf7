#include "catalog/migrations.h"

#include <array>
#include <system_error>
#include <vector>

#include "app/clock.h"
#include "app/logging.h"
#include "app/paths.h"
#include "catalog/backup.h"
#include "catalog/connection.h"
#include "catalog/schema_v1.h"
#include "catalog/schema_v2.h"
#include "catalog/schema_v4.h"

namespace loupewise {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::db::migrations";

constexpr std::string_view kBootstrap =
    "CREATE TABLE IF NOT EXISTS schema_migrations (\n"
    "    version INTEGER PRIMARY KEY,\n"
    "    name TEXT NOT NULL,\n"
    "    applied_at TEXT NOT NULL DEFAULT (datetime('now'))\n"
    ");";

int current_version(sqlite3* db) {
  sql::Statement query(db, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
  auto row = query.step();
  if (!row || !*row) return 0;
  return static_cast<int>(query.int64(0));
}

// Copies the database aside before migrating; returns the copy's path.
std::expected<std::filesystem::path, std::string> backup_before(sqlite3* db, Host& host, int first_version) {
  auto app_dir = host.app_data_dir();
  if (!app_dir) return std::unexpected("Failed to get app data directory: " + app_dir.error());
  auto folder = backups_folder(*app_dir);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected("Failed to create backup directory: " + ec.message());
  auto path = folder / ("loupewise-before-v" + std::to_string(first_version) + "-" +
                        std::to_string(unix_seconds()) + ".db");
  if (std::filesystem::exists(database_path(*app_dir), ec)) {
    if (auto ok = copy_database(db, path); !ok)
      return std::unexpected("Failed to create database backup: " + ok.error());
    log::info(kTarget, "Created database backup: " + path_to_text(path));
  }
  return path;
}

}  // namespace

std::span<const Migration> migration_registry() {
  static const std::array<Migration, 3> registry{
      {{1, "initial_schema", kSchemaV1}, {2, "xmp_sidecars", kSchemaV2}, {4, "sidecar_queue", kSchemaV4}}};
  return registry;
}

std::expected<void, std::string> run_migrations(DbState& state, Host& host, std::span<const Migration> registry) {
  auto guard = state.lock();
  sqlite3* db = guard.get();

  if (auto ok = sql::exec(db, kBootstrap); !ok) return std::unexpected("Migration bootstrap failed: " + ok.error());

  int current = current_version(db);
  log::info(kTarget, "Current database schema version: " + std::to_string(current));

  std::vector<Migration> pending;
  for (const auto& m : registry)
    if (m.version > current) pending.push_back(m);
  if (pending.empty()) {
    log::info(kTarget, "Database schema is up to date");
    return {};
  }

  auto backup = backup_before(db, host, pending.front().version);
  if (!backup) return std::unexpected(backup.error());

  for (const auto& m : pending) {
    std::string label = "v" + std::to_string(m.version);
    log::info(kTarget, "Applying migration " + label + ": " + std::string(m.name));
    if (auto ok = sql::exec(db, m.sql); !ok) {
      std::string message = "Migration " + label + " (" + std::string(m.name) + ") failed: " + ok.error() +
                            ". Backup available at: " + path_to_text(*backup);
      log::error(kTarget, message);
      return std::unexpected(message);
    }
    sql::Statement record(db, "INSERT INTO schema_migrations (version, name) VALUES (?1, ?2)");
    record.bind(1, m.version).bind(2, m.name);
    if (auto ok = record.run(); !ok)
      return std::unexpected("Failed to record migration " + label + ": " + ok.error());
    log::info(kTarget, "Migration " + label + " (" + std::string(m.name) + ") applied successfully");
  }
  log::info(kTarget, "All migrations applied successfully");
  return {};
}

}  // namespace loupewise
