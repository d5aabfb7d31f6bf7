#include "catalog/migrations.h"

#include <array>
#include <optional>
#include <regex>
#include <system_error>
#include <vector>

#include "app/clock.h"
#include "app/logging.h"
#include "app/paths.h"
#include "catalog/backup.h"
#include "catalog/connection.h"
#include "catalog/schema_v1.h"
#include "catalog/schema_v2.h"
#include "catalog/schema_v3.h"
#include "catalog/schema_v4.h"
#include "catalog/schema_v5.h"
#include "catalog/schema_v6.h"
#include "catalog/schema_v7.h"
#include "catalog/schema_v8.h"
#include "catalog/schema_v9.h"
#include "catalog/schema_v10.h"
#include "catalog/schema_v11.h"
#include "catalog/schema_v12.h"
#include "catalog/schema_v13.h"
#include "catalog/schema_v14.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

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

// The table and column a statement "ALTER TABLE t ADD [COLUMN] c …" adds;
// none for any other statement.
std::optional<std::pair<std::string, std::string>> added_column(const std::string& statement) {
  static const std::regex pattern(R"re(^(?:\s|--[^\n]*\n)*ALTER\s+TABLE\s+"?(\w+)"?\s+ADD\s+(?:COLUMN\s+)?"?(\w+)"?)re",
                                  std::regex::icase);
  std::smatch match;
  if (!std::regex_search(statement, match, pattern)) return std::nullopt;
  return std::pair{match[1].str(), match[2].str()};
}

bool has_column(sqlite3* db, const std::string& table, const std::string& column) {
  sql::Statement q(db, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE");
  q.bind(1, std::string_view(table)).bind(2, std::string_view(column));
  auto row = q.step();
  return row && *row;
}

// The statements of a batch in order, each with its text up to and with
// its semicolon (comments before it included); blank text is left out.
std::vector<std::string> split_statements(std::string_view batch) {
  std::vector<std::string> out;
  std::string current;
  for (char c : batch) {
    current += c;
    if (c == ';' && sqlite3_complete(current.c_str())) {
      out.push_back(std::move(current));
      current.clear();
    }
  }
  if (current.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(std::move(current));
  return out;
}

// Runs the statements of `m` one by one, skipping one that adds a column
// that exists, and asks `fault` before each. The caller holds the
// migration's transaction.
std::expected<void, std::string> apply_statements(sqlite3* db, const Migration& m, const MigrationFault& fault) {
  const std::vector<std::string> statements = split_statements(m.sql);
  for (std::size_t i = 0; i < statements.size(); ++i) {
    if (fault)
      if (auto ok = fault(m.version, i); !ok) return ok;
    if (auto column = added_column(statements[i]); column && has_column(db, column->first, column->second)) {
      log::info(kTarget, "Column " + column->first + "." + column->second + " of migration v" +
                             std::to_string(m.version) + " is already there");
      continue;
    }
    if (auto ok = sql::exec(db, statements[i]); !ok) return ok;
  }
  if (fault) return fault(m.version, statements.size());
  return {};
}

// The oldest copy taken before `version` that is still in `folder`.
std::optional<fs::path> earlier_backup_before(const fs::path& folder, int version) {
  const std::string prefix = "loupewise-before-v" + std::to_string(version) + "-";
  std::optional<std::pair<std::string, fs::path>> oldest;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix) || !name.ends_with(".db") || !it->is_regular_file(ec)) continue;
    // Names differ only in their seconds: the shorter one, then the smaller text, is older.
    std::string key = std::string(20 - std::min<std::size_t>(20, name.size() - prefix.size()), '0') +
                      name.substr(prefix.size());
    if (!oldest || key < oldest->first) oldest = {key, it->path()};
  }
  if (!oldest) return std::nullopt;
  return oldest->second;
}

// Copies the database aside before migrating; returns the copy's path. A
// copy an earlier start took before the same version is kept instead: that
// start did not get the migration recorded, and a copy of the file it left
// must not stand in for the one taken before it.
std::expected<fs::path, std::string> backup_before(sqlite3* db, Host& host, int first_version) {
  auto app_dir = host.app_data_dir();
  if (!app_dir) return std::unexpected("Failed to get app data directory: " + app_dir.error());
  auto folder = backups_folder(*app_dir);
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return std::unexpected("Failed to create backup directory: " + ec.message());
  if (auto earlier = earlier_backup_before(folder, first_version)) {
    log::info(kTarget, "Keeping the database backup of an earlier attempt: " + path_to_text(*earlier));
    return *earlier;
  }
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
  static const std::array<Migration, 14> registry{
      {{1, "initial_schema", kSchemaV1},
       {2, "xmp_sidecars", kSchemaV2},
       {3, "file_states", kSchemaV3},
       {4, "sidecar_queue", kSchemaV4},
       {5, "preview_cache_limit", kSchemaV5},
       {6, "ingested_files", kSchemaV6},
       {7, "rating_model", kSchemaV7},
       {8, "capture_order", kSchemaV8},
       {9, "photo_analysis", kSchemaV9},
       {10, "proofing_picks", kSchemaV10},
       {11, "photo_partners", kSchemaV11},
       {12, "heif_partners", kSchemaV12},
       {13, "blurry_below", kSchemaV13},
       {14, "sharpness_order", kSchemaV14}}};
  return registry;
}

std::expected<void, std::string> apply_migrations(sqlite3* db, std::span<const Migration> registry,
                                                  const BeforeMigrating& before, const MigrationFault& fault) {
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
  if (before)
    if (auto ok = before(pending.front().version); !ok) return std::unexpected(ok.error());

  for (const auto& m : pending) {
    std::string label = "v" + std::to_string(m.version);
    log::info(kTarget, "Applying migration " + label + ": " + std::string(m.name));
    sql::Transaction transaction(db, sql::Transaction::Kind::Immediate);
    auto applied = transaction.begun() ? apply_statements(db, m, fault) : transaction.begun();
    if (!applied)
      return std::unexpected("Migration " + label + " (" + std::string(m.name) + ") failed: " + applied.error());
    sql::Statement record(db, "INSERT INTO schema_migrations (version, name) VALUES (?1, ?2)");
    record.bind(1, m.version).bind(2, m.name);
    auto recorded = record.run();
    if (recorded) recorded = transaction.commit();
    if (!recorded) return std::unexpected("Failed to record migration " + label + ": " + recorded.error());
    log::info(kTarget, "Migration " + label + " (" + std::string(m.name) + ") applied successfully");
  }
  log::info(kTarget, "All migrations applied successfully");
  return {};
}

std::expected<void, std::string> run_migrations(DbState& state, Host& host, std::span<const Migration> registry,
                                                const MigrationFault& fault) {
  auto guard = state.lock();
  sqlite3* db = guard.get();
  std::optional<fs::path> backup;
  auto take_backup = [&](int first_version) -> std::expected<void, std::string> {
    auto path = backup_before(db, host, first_version);
    if (!path) return std::unexpected(path.error());
    backup = *path;
    return {};
  };
  auto applied = apply_migrations(db, registry, take_backup, fault);
  if (applied) return {};
  if (!backup) return std::unexpected(applied.error());
  std::string message = applied.error() + ". Backup available at: " + path_to_text(*backup);
  log::error(kTarget, message);
  return std::unexpected(message);
}

bool migrates_cleanly(const fs::path& path, std::span<const Migration> registry) {
  log::info(kTarget, "Checking on a copy in memory that " + path_to_text(path) + " opens and migrates cleanly");
  auto source = sql::open(path.string(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  if (!source) return false;
  auto copy = sql::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX);
  if (!copy) return false;
  sqlite3_backup* backup = sqlite3_backup_init(copy->get(), "main", source->get(), "main");
  if (!backup) return false;
  const int rc = sqlite3_backup_step(backup, -1);
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) return false;
  sql::Statement check(copy->get(), "PRAGMA quick_check");
  auto row = check.step();
  if (!row || !*row || check.text(0) != "ok") return false;
  return apply_migrations(copy->get(), registry).has_value();
}

}  // namespace loupewise
