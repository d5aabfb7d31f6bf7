#include "settings/preferences.h"

#include <filesystem>
#include <system_error>

#include "app/file_io.h"
#include "app/logging.h"
#include "app/paths.h"
#include "app/validate.h"
#include "catalog/cache_limit_pref.h"
#include "catalog/db_state.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "loupewise_lib::commands::preferences";

constexpr std::string_view kSelect =
    "SELECT theme, language, auto_advance_after_rating, restore_workspace_on_startup, xmp_sidecars,\n"
    "    burst_gap_seconds, pairs_as_one, pair_export, blurry_below\n"
    "FROM app_preferences WHERE id = ?1";

constexpr std::string_view kUpsert =
    "INSERT INTO app_preferences (\n"
    "    id, theme, language, auto_advance_after_rating, restore_workspace_on_startup, xmp_sidecars,\n"
    "    preview_cache_limit_bytes, burst_gap_seconds, pairs_as_one, pair_export, blurry_below\n"
    ") VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)\n"
    "ON CONFLICT(id) DO UPDATE SET\n"
    "    theme = excluded.theme,\n"
    "    language = excluded.language,\n"
    "    auto_advance_after_rating = excluded.auto_advance_after_rating,\n"
    "    restore_workspace_on_startup = excluded.restore_workspace_on_startup,\n"
    "    xmp_sidecars = excluded.xmp_sidecars,\n"
    "    preview_cache_limit_bytes = excluded.preview_cache_limit_bytes,\n"
    "    burst_gap_seconds = excluded.burst_gap_seconds,\n"
    "    pairs_as_one = excluded.pairs_as_one,\n"
    "    pair_export = excluded.pair_export,\n"
    "    blurry_below = excluded.blurry_below";

// Writes the single row (id 1) on the locked connection.
std::expected<void, std::string> save_row(sqlite3* db, const AppPreferences& prefs) {
  const std::string sidecars = json_text(to_json(prefs.xmp_sidecars));
  sql::Statement upsert(db, kUpsert);
  upsert.bind(1, 1)
      .bind(2, std::string_view(prefs.theme))
      .bind(3, prefs.language)
      .bind(4, prefs.auto_advance_after_rating)
      .bind(5, prefs.restore_workspace_on_startup)
      .bind(6, std::string_view(sidecars))
      .bind(7, static_cast<std::int64_t>(prefs.preview_cache_limit_bytes))
      .bind(8, prefs.burst_gap_seconds)
      .bind(9, prefs.pairs_as_one)
      .bind(10, std::string_view(prefs.pair_export))
      .bind(11, prefs.blurry_below);
  if (auto ok = upsert.run(); !ok) return std::unexpected("Failed to save preferences: " + ok.error());
  return {};
}

// The stored row, nothing when there is none, or the query's error.
std::expected<std::optional<AppPreferences>, std::string> read_row(sqlite3* db) {
  sql::Statement query(db, kSelect);
  query.bind(1, 1);
  auto row = query.step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::optional<AppPreferences>();
  AppPreferences prefs;
  prefs.theme = query.text(0);
  prefs.language = query.optional_text(1);
  prefs.auto_advance_after_rating = query.int64(2) != 0;
  prefs.restore_workspace_on_startup = query.int64(3) != 0;
  // A row written before the sidecar settings existed holds NULL: the
  // defaults. A stored text that no longer reads is logged and defaulted
  // rather than failing every load.
  if (auto text = query.optional_text(4)) {
    auto value = parse_json_text(*text);
    auto sidecars = value ? xmp_sidecar_prefs_from_json(*value)
                          : std::expected<XmpSidecarPrefs, std::string>(std::unexpected(value.error()));
    if (sidecars) prefs.xmp_sidecars = *sidecars;
    else log::warn(kTarget, "Stored XMP sidecar settings unreadable, defaults used: " + sidecars.error());
  }
  prefs.preview_cache_limit_bytes = stored_cache_limit(db);
  // NULL: a row written before the setting existed.
  if (!query.is_null(5)) prefs.burst_gap_seconds = query.real(5);
  if (!query.is_null(6)) prefs.pairs_as_one = query.int64(6) != 0;
  if (!query.is_null(7)) prefs.pair_export = query.text(7);
  if (!query.is_null(8)) prefs.blurry_below = static_cast<int>(query.int64(8));
  return std::optional<AppPreferences>(std::move(prefs));
}

// Reads the legacy file as preferences; its theme is taken as it stands.
std::expected<AppPreferences, std::string> import_legacy(const fs::path& path) {
  log::info(kTarget, "Migrating legacy preferences.json to SQLite");
  auto text = read_file_text(path);
  if (!text) return std::unexpected("Failed to read legacy preferences file: " + text.error());
  auto value = parse_json_text(*text);
  if (!value) return std::unexpected("Failed to parse legacy preferences: " + value.error());
  auto prefs = preferences_from_json(*value);
  if (!prefs) return std::unexpected("Failed to parse legacy preferences: " + prefs.error());
  return prefs;
}

// Renames preferences.json to preferences.json.migrated; a failure is only
// logged, since the row is already stored and the file is never read again.
void archive_legacy(const fs::path& path) {
  fs::path archived = path;
  archived.replace_extension("json.migrated");
  std::error_code ec;
  fs::rename(path, archived, ec);
  if (ec) {
    log::warn(kTarget, "Failed to archive legacy preferences.json: " + ec.message());
    return;
  }
  log::info(kTarget, "Archived legacy preferences to " + path_to_text(archived));
}

}  // namespace

std::expected<AppPreferences, std::string> load_preferences(DbState& db, Host& host) {
  log::debug(kTarget, "Loading preferences from database");
  auto guard = db.lock();

  auto stored = read_row(guard.get());
  if (!stored) return std::unexpected("Failed to load preferences from database: " + stored.error());
  if (*stored) {
    log::info(kTarget, "Successfully loaded preferences from database");
    return **stored;
  }

  auto app_dir = host.app_data_dir();
  if (!app_dir) return std::unexpected("Failed to get app data directory: " + app_dir.error());
  fs::path legacy = *app_dir / "preferences.json";

  std::error_code ec;
  const bool has_legacy = fs::exists(fs::status(legacy, ec));
  AppPreferences prefs;
  if (has_legacy) {
    auto imported = import_legacy(legacy);
    if (!imported) return std::unexpected(imported.error());
    prefs = std::move(*imported);
  }

  // The row is stored before the legacy file is renamed: a failed save then
  // leaves the file in place for the next load instead of losing it.
  if (auto saved = save_row(guard.get(), prefs); !saved) return std::unexpected(saved.error());
  if (has_legacy) archive_legacy(legacy);

  log::info(kTarget, "Initialized preferences in database");
  return prefs;
}

std::expected<void, std::string> save_preferences(DbState& db, const AppPreferences& prefs) {
  if (auto valid = validate_theme(prefs.theme); !valid) return std::unexpected(valid.error());
  if (prefs.preview_cache_limit_bytes < kMinPreviewCacheLimitBytes)
    return std::unexpected("Invalid preview cache limit: must be at least 100 MB");
  log::debug(kTarget, "Saving preferences to database: " + debug_text(prefs));
  auto guard = db.lock();
  if (auto saved = save_row(guard.get(), prefs); !saved) return saved;
  log::info(kTarget, "Successfully saved preferences to database");
  return {};
}

}  // namespace loupewise
