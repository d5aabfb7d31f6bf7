#include "catalog/migrations.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "catalog/connection.h"
#include "testing/fake_host_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

class CatalogueTest : public ::testing::Test {
 protected:
  std::unique_ptr<DbState> open_fresh() {
    auto conn = open_catalogue(tmp_.path());
    EXPECT_TRUE(conn) << conn.error();
    return std::make_unique<DbState>(std::move(*conn));
  }
  std::unique_ptr<DbState> open_migrated() {
    auto db = open_fresh();
    auto ok = run_migrations(*db, host_);
    EXPECT_TRUE(ok) << ok.error();
    return db;
  }
  int count(sqlite3* db, const std::string& sql) {
    sql::Statement q(db, sql);
    EXPECT_TRUE(q.ok()) << q.error();
    EXPECT_TRUE(q.step().value());
    return static_cast<int>(q.int64(0));
  }

  testing::TempDir tmp_;
  testing::FakeHost host_{tmp_.path()};
};

// Each column as "name TYPE notnull default pk"; defaults as SQLite stores them.
const std::map<std::string, std::string> kExpectedColumns = {
    {"schema_migrations", "version INTEGER 0 - 1, name TEXT 1 - 0, applied_at TEXT 1 datetime('now') 0"},
    {"library_folders",
     "id TEXT 0 - 1, root_path TEXT 1 - 0, display_name TEXT 1 - 0, scan_status TEXT 1 'idle' 0, "
     "total_count INTEGER 1 0 0, processed_count INTEGER 1 0 0, raw_count INTEGER 1 0 0, jpeg_count INTEGER 1 0 0, "
     "last_opened_at TEXT 0 - 0, created_at TEXT 1 datetime('now') 0, updated_at TEXT 1 datetime('now') 0, "
     "status_before_scan TEXT 0 - 0, sort_order TEXT 1 'file_name' 0"},
    {"photo_assets",
     "id TEXT 0 - 1, folder_id TEXT 1 - 0, absolute_path TEXT 1 - 0, normalized_path TEXT 1 - 0, "
     "file_name TEXT 1 - 0, extension TEXT 1 - 0, media_type TEXT 1 - 0, file_size INTEGER 1 - 0, "
     "modified_at TEXT 1 - 0, capture_time TEXT 0 - 0, width INTEGER 0 - 0, height INTEGER 0 - 0, "
     "orientation INTEGER 0 1 0, rating_tag TEXT 1 'none' 0, preview_status TEXT 1 'pending' 0, "
     "thumbnail_cache_path TEXT 0 - 0, preview_cache_path TEXT 0 - 0, detail_cache_path TEXT 0 - 0, "
     "error_code TEXT 0 - 0, created_at TEXT 1 datetime('now') 0, updated_at TEXT 1 datetime('now') 0, "
     "rated_here INTEGER 1 0 0, file_state TEXT 1 'present' 0, file_error TEXT 0 - 0, "
     "stars INTEGER 1 0 0, color_label TEXT 1 'none' 0, capture_time_source TEXT 0 - 0, camera_body TEXT 0 - 0"},
    {"sidecar_pending", "asset_id TEXT 0 - 1, seq INTEGER 1 - 0"},
    {"ingested_files",
     "volume_id TEXT 1 - 1, file_name TEXT 1 - 2, file_size INTEGER 1 - 3, capture_time TEXT 1 - 4, "
     "destination_path TEXT 1 - 0, ingested_at TEXT 1 - 0"},
    {"photo_analysis",
     "asset_id TEXT 0 - 1, source_modified_at TEXT 1 - 0, error TEXT 0 - 0, difference_hash INTEGER 0 - 0, "
     "sharpness_columns INTEGER 0 - 0, sharpness_rows INTEGER 0 - 0, sharpness_tiles BLOB 0 - 0, "
     "sharpness_best REAL 0 - 0, histogram BLOB 0 - 0, clipped_highlights REAL 0 - 0, clipped_shadows REAL 0 - 0, "
     "focus_left REAL 0 - 0, focus_top REAL 0 - 0, focus_width REAL 0 - 0, focus_height REAL 0 - 0, "
     "analysed_at TEXT 1 datetime('now') 0"},
    {"sidecar_fingerprints", "asset_id TEXT 0 - 1, modified_ns INTEGER 0 - 0, content_hash TEXT 0 - 0"},
    {"camera_clock_shifts", "folder_id TEXT 1 - 1, camera_body TEXT 1 - 2, shift_seconds INTEGER 1 - 0"},
    {"proofing_project_links", "folder_id TEXT 0 - 1, project_id TEXT 0 - 0, slug TEXT 0 - 0, code TEXT 0 - 0"},
    {"client_selections", "folder_id TEXT 0 - 1, selection TEXT 0 - 0, synced_at TEXT 1 - 0"},
    {"exif_metadata",
     "asset_id TEXT 0 - 1, camera_make TEXT 0 - 0, camera_model TEXT 0 - 0, lens_model TEXT 0 - 0, "
     "shutter_speed TEXT 0 - 0, aperture TEXT 0 - 0, iso INTEGER 0 - 0, focal_length TEXT 0 - 0, "
     "exposure_compensation TEXT 0 - 0, capture_time TEXT 0 - 0, original_file_name TEXT 0 - 0"},
    {"scan_jobs",
     "id TEXT 0 - 1, folder_id TEXT 1 - 0, status TEXT 1 'pending' 0, total_files INTEGER 1 0 0, "
     "processed_files INTEGER 1 0 0, errors_count INTEGER 1 0 0, started_at TEXT 0 - 0, completed_at TEXT 0 - 0, "
     "created_at TEXT 1 datetime('now') 0"},
    {"preview_jobs",
     "id TEXT 0 - 1, asset_id TEXT 1 - 0, priority INTEGER 1 100 0, status TEXT 1 'pending' 0, "
     "started_at TEXT 0 - 0, completed_at TEXT 0 - 0, error_message TEXT 0 - 0, created_at TEXT 1 datetime('now') 0"},
    {"pair_sessions",
     "id TEXT 0 - 1, name TEXT 0 - 0, direction TEXT 1 - 0, raw_folder_path TEXT 1 - 0, "
     "jpeg_folder_path TEXT 1 - 0, status TEXT 1 'scanning' 0, total_raw INTEGER 1 0 0, total_jpeg INTEGER 1 0 0, "
     "matched_count INTEGER 1 0 0, orphan_raw_count INTEGER 1 0 0, orphan_jpeg_count INTEGER 1 0 0, "
     "created_at TEXT 1 datetime('now') 0, updated_at TEXT 1 datetime('now') 0"},
    {"pair_results",
     "id TEXT 0 - 1, session_id TEXT 1 - 0, raw_asset_id TEXT 0 - 0, jpeg_asset_id TEXT 0 - 0, "
     "status TEXT 1 - 0, strategy TEXT 0 - 0, confidence REAL 0 - 0, selected_for_action INTEGER 1 0 0, "
     "created_at TEXT 1 datetime('now') 0"},
    {"export_jobs",
     "id TEXT 0 - 1, folder_id TEXT 0 - 0, target_directory TEXT 1 - 0, export_type TEXT 1 - 0, "
     "status TEXT 1 'pending' 0, total_items INTEGER 1 0 0, completed_items INTEGER 1 0 0, "
     "error_items INTEGER 1 0 0, created_at TEXT 1 datetime('now') 0, completed_at TEXT 0 - 0"},
    {"file_operations",
     "id TEXT 0 - 1, operation_type TEXT 1 - 0, source_path TEXT 1 - 0, destination_path TEXT 0 - 0, "
     "status TEXT 1 'pending' 0, error_message TEXT 0 - 0, created_at TEXT 1 datetime('now') 0, "
     "completed_at TEXT 0 - 0"},
    {"undo_records",
     "id TEXT 0 - 1, operation_id TEXT 1 - 0, original_path TEXT 1 - 0, current_path TEXT 1 - 0, "
     "can_undo INTEGER 1 1 0, created_at TEXT 1 datetime('now') 0"},
    {"app_preferences",
     "id INTEGER 0 - 1, theme TEXT 1 'system' 0, language TEXT 0 - 0, auto_advance_after_rating INTEGER 1 1 0, "
     "restore_workspace_on_startup INTEGER 1 1 0, xmp_sidecars TEXT 0 - 0, preview_cache_limit_bytes INTEGER 0 - 0, "
     "burst_gap_seconds REAL 0 - 0, pairs_as_one INTEGER 0 - 0, pair_export TEXT 0 - 0, blurry_below INTEGER 0 - 0"},
    {"shortcut_bindings",
     "id TEXT 0 - 1, command_id TEXT 1 - 0, scope TEXT 1 - 0, key TEXT 1 - 0, code TEXT 0 - 0, "
     "modifiers_ctrl INTEGER 1 0 0, modifiers_alt INTEGER 1 0 0, modifiers_shift INTEGER 1 0 0, "
     "modifiers_meta INTEGER 1 0 0, platform TEXT 0 'all' 0, enabled INTEGER 1 1 0, sort_order INTEGER 1 0 0"},
};

const char* kExpectedIndexes =
    "idx_pair_results_session pair_results(session_id), idx_pair_results_status pair_results(status), "
    "idx_photo_assets_folder_id photo_assets(folder_id), "
    "idx_photo_assets_folder_stars photo_assets(folder_id,stars), idx_photo_assets_folder_stem photo_assets(folder_id), "
    "idx_photo_assets_media_type photo_assets(media_type), "
    "idx_photo_assets_normalized_path photo_assets(normalized_path), "
    "idx_photo_assets_rating_tag photo_assets(rating_tag), idx_preview_jobs_asset_id preview_jobs(asset_id), "
    "idx_preview_jobs_status preview_jobs(status,priority)";

const char* kExpectedForeignKeys =
    "camera_clock_shifts.folder_id->library_folders.id CASCADE, client_selections.folder_id->library_folders.id CASCADE, "
    "exif_metadata.asset_id->photo_assets.id CASCADE, export_jobs.folder_id->library_folders.id SET NULL, "
    "pair_results.jpeg_asset_id->photo_assets.id SET NULL, pair_results.raw_asset_id->photo_assets.id SET NULL, "
    "pair_results.session_id->pair_sessions.id CASCADE, photo_analysis.asset_id->photo_assets.id CASCADE, "
    "photo_assets.folder_id->library_folders.id CASCADE, "
    "preview_jobs.asset_id->photo_assets.id CASCADE, proofing_project_links.folder_id->library_folders.id CASCADE, "
    "scan_jobs.folder_id->library_folders.id CASCADE, "
    "sidecar_fingerprints.asset_id->photo_assets.id CASCADE, sidecar_pending.asset_id->photo_assets.id CASCADE, "
    "undo_records.operation_id->file_operations.id CASCADE";

std::string joined(sqlite3* db, const std::string& sql) {
  std::string out;
  sql::Statement q(db, sql);
  EXPECT_TRUE(q.ok()) << q.error();
  while (q.step().value()) {
    if (!out.empty()) out += ", ";
    out += q.text(0);
  }
  return out;
}

TEST_F(CatalogueTest, SchemaHasEveryTableColumnIndexAndForeignKey) {
  auto db = open_migrated();
  auto guard = db->lock();
  std::string tables = joined(guard.get(),
      "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
  std::string expected_tables;
  for (const auto& [name, _] : kExpectedColumns) expected_tables += (expected_tables.empty() ? "" : ", ") + name;
  EXPECT_EQ(tables, expected_tables);

  for (const auto& [table, columns] : kExpectedColumns) {
    EXPECT_EQ(joined(guard.get(),
                     "SELECT name || ' ' || type || ' ' || \"notnull\" || ' ' || COALESCE(dflt_value, '-') || ' ' || pk"
                     " FROM pragma_table_info('" + table + "') ORDER BY cid"),
              columns)
        << table;
  }
  EXPECT_EQ(joined(guard.get(),
                   "SELECT m.name || ' ' || m.tbl_name || '(' || (SELECT group_concat(name, ',') FROM "
                   "(SELECT name FROM pragma_index_info(m.name) ORDER BY seqno)) || ')' FROM sqlite_master m "
                   "WHERE m.type='index' AND m.name LIKE 'idx_%' ORDER BY m.name"),
            kExpectedIndexes);
  EXPECT_EQ(joined(guard.get(),
                   "SELECT m.name || '.' || f.\"from\" || '->' || f.\"table\" || '.' || f.\"to\" || ' ' || f.on_delete "
                   "FROM sqlite_master m, pragma_foreign_key_list(m.name) f WHERE m.type='table' "
                   "ORDER BY 1"),
            kExpectedForeignKeys);
}

TEST_F(CatalogueTest, ConnectionSettings) {
  auto db = open_fresh();
  auto guard = db->lock();
  EXPECT_EQ(joined(guard.get(), "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(joined(guard.get(), "PRAGMA foreign_keys"), "1");
  EXPECT_EQ(joined(guard.get(), "PRAGMA busy_timeout"), "5000");
  EXPECT_EQ(joined(guard.get(), "PRAGMA synchronous"), "1");
}

TEST_F(CatalogueTest, ChecksRejectValuesOutsideTheirSets) {
  auto db = open_migrated();
  auto guard = db->lock();
  sqlite3* c = guard.get();
  ASSERT_TRUE(sql::exec(c, "INSERT INTO library_folders (id, root_path, display_name) VALUES ('f', '/p', 'p')"));
  struct Case {
    const char* sql;
    bool ok;
  } cases[] = {
      {"INSERT INTO app_preferences (id) VALUES (1)", true},
      {"INSERT INTO app_preferences (id) VALUES (2)", false},
      {"INSERT INTO shortcut_bindings (id, command_id, scope, key) VALUES ('a', 'c', 'quick_select', 'k')", true},
      {"INSERT INTO shortcut_bindings (id, command_id, scope, key) VALUES ('b', 'c', 'everywhere', 'k')", false},
      {"UPDATE library_folders SET scan_status = 'done'", false},
      {"INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, extension, media_type, "
       "file_size, modified_at) VALUES ('x', 'f', '/p/x', '/p/x', 'x', 'tif', 'tiff', 1, 't')",
       false},
      {"INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, extension, media_type, "
       "file_size, modified_at, rating_tag) VALUES ('y', 'f', '/p/y', '/p/y', 'y', 'jpg', 'jpeg', 1, 't', 'Keep')",
       false},
      {"INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, extension, media_type, "
       "file_size, modified_at) VALUES ('z', 'missing', '/p/z', '/p/z', 'z', 'jpg', 'jpeg', 1, 't')",
       false},
  };
  for (const auto& cs : cases) EXPECT_EQ(bool(sql::exec(c, cs.sql)), cs.ok) << cs.sql;
  auto failure = sql::exec(c, "INSERT INTO app_preferences (id) VALUES (2)");
  EXPECT_NE(failure.error().find("CHECK constraint failed"), std::string::npos) << failure.error();
}

TEST_F(CatalogueTest, DeletingAFolderCascadesToAssetsAndExif) {
  auto db = open_migrated();
  auto guard = db->lock();
  sqlite3* c = guard.get();
  ASSERT_TRUE(sql::exec(c,
      "INSERT INTO library_folders (id, root_path, display_name) VALUES ('f', '/p', 'p');"
      "INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, extension, media_type, "
      "file_size, modified_at) VALUES ('a', 'f', '/p/a.jpg', '/p/a.jpg', 'a.jpg', 'jpg', 'jpeg', 1, 't');"
      "INSERT INTO exif_metadata (asset_id, iso) VALUES ('a', 100);"
      "INSERT INTO photo_analysis (asset_id, source_modified_at, difference_hash) VALUES ('a', 't', -1);"
      "DELETE FROM library_folders WHERE id = 'f';"));
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM photo_assets"), 0);
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM exif_metadata"), 0);
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM photo_analysis"), 0);
  // Defaults of a scanned asset row.
  ASSERT_TRUE(sql::exec(c,
      "INSERT INTO library_folders (id, root_path, display_name) VALUES ('g', '/q', 'q');"
      "INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, extension, media_type, "
      "file_size, modified_at) VALUES ('b', 'g', '/q/b.jpg', '/q/b.jpg', 'b.jpg', 'jpg', 'jpeg', 1, 't');"));
  EXPECT_EQ(joined(c, "SELECT orientation || rating_tag || preview_status FROM photo_assets"), "1nonepending");
}

TEST_F(CatalogueTest, RecordedVersionAboveRegistryAppliesNothing) {
  auto db = open_fresh();
  {
    auto guard = db->lock();
    ASSERT_TRUE(sql::exec(guard.get(),
        "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL, "
        "applied_at TEXT NOT NULL DEFAULT (datetime('now')));"
        "INSERT INTO schema_migrations (version, name) VALUES (1000, 'future');"));
  }
  ASSERT_TRUE(run_migrations(*db, host_));
  auto guard = db->lock();
  EXPECT_EQ(count(guard.get(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 'photo_assets'"), 0);
  EXPECT_FALSE(fs::exists(tmp_.path() / "loupewise" / "backups"));
}

TEST_F(CatalogueTest, FailedMigrationNamesTheBackupAndLeavesNothingOfItself) {
  auto db = open_fresh();
  Migration broken[] = {{1, "initial_schema", "CREATE TABLE t (a INTEGER); THIS IS NOT SQL;"}};
  auto result = run_migrations(*db, host_, broken);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("Migration v1 (initial_schema) failed: ")) << result.error();
  EXPECT_NE(result.error().find(". Backup available at: "), std::string::npos);
  auto guard = db->lock();
  EXPECT_EQ(count(guard.get(), "SELECT COUNT(*) FROM schema_migrations"), 0);
  EXPECT_EQ(count(guard.get(), "SELECT COUNT(*) FROM sqlite_master WHERE name = 't'"), 0);
}

// A catalogue of version 1 holding one rated asset, in the data folder.
void write_version_one_catalogue(const fs::path& app_dir) {
  auto conn = open_catalogue(app_dir);
  ASSERT_TRUE(conn) << conn.error();
  ASSERT_TRUE(apply_migrations(conn->get(), migration_registry().first(1)));
  ASSERT_TRUE(sql::exec(conn->get(),
      "INSERT INTO library_folders (id, root_path, display_name) VALUES ('f', '/p', 'p');"
      "INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, extension, media_type, "
      "file_size, modified_at, rating_tag) VALUES ('a', 'f', '/p/a.nef', '/p/a.nef', 'a.nef', 'nef', 'raw', 1, 't', "
      "'keep');"));
}

// Every point between two statements of every migration, as the fault
// hook sees them.
std::vector<std::pair<int, std::size_t>> fault_points() {
  testing::TempDir scratch;
  auto conn = open_catalogue(scratch.path());
  std::vector<std::pair<int, std::size_t>> points;
  EXPECT_TRUE(apply_migrations(conn->get(), migration_registry(), {}, [&](int version, std::size_t statement) {
    points.emplace_back(version, statement);
    return std::expected<void, std::string>();
  }));
  return points;
}

// Checks the catalogue of `app_dir` is whole at the newest version with its
// rated asset, after a start that migrates it.
void expect_whole_catalogue(const fs::path& app_dir, testing::FakeHost& host) {
  auto conn = open_catalogue(app_dir);
  ASSERT_TRUE(conn) << conn.error();
  DbState db(std::move(*conn));
  auto ok = run_migrations(db, host);
  ASSERT_TRUE(ok) << ok.error();
  auto guard = db.lock();
  EXPECT_EQ(joined(guard.get(), "SELECT group_concat(version) FROM schema_migrations"),
            [] {
              std::string versions;
              for (const Migration& m : migration_registry())
                versions += (versions.empty() ? "" : ",") + std::to_string(m.version);
              return versions;
            }());
  EXPECT_EQ(joined(guard.get(), "SELECT rating_tag || rated_here || file_state FROM photo_assets"), "keep1present");
  EXPECT_EQ(joined(guard.get(), "PRAGMA integrity_check"), "ok");
}

// A process killed (SIGKILL) between any two statements of a migration, or
// a migration failing there (a full disk), leaves the catalogue as it was
// before that migration: the next start migrates it whole. Before, a kill
// between the statements of version 2 left a file that never opened again.
TEST_F(CatalogueTest, MigrationKilledOrFailingBetweenStatementsIsAppliedWholeAtTheNextStart) {
  const auto points = fault_points();
  ASSERT_GT(points.size(), migration_registry().size() * 2);
  enum class Fault { Kill, Error };
  for (const auto& [version, statement] : points) {
    for (Fault fault : {Fault::Kill, Fault::Error}) {
      SCOPED_TRACE("v" + std::to_string(version) + " before statement " + std::to_string(statement) +
                   (fault == Fault::Kill ? " killed" : " failed"));
      testing::TempDir dir;
      testing::FakeHost host(dir.path());
      write_version_one_catalogue(dir.path());
      if (version == 1) {
        // Version 1 is already applied to the catalogue with the asset; its
        // points are tried on a first start instead.
        fs::remove_all(dir.path() / "loupewise");
      }
      MigrationFault hook = [&](int v, std::size_t s) -> std::expected<void, std::string> {
        if (v != version || s != statement) return {};
        if (fault == Fault::Kill) ::raise(SIGKILL);
        return std::unexpected(std::string("database or disk is full"));
      };
      if (fault == Fault::Kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          auto conn = open_catalogue(dir.path());
          DbState db(std::move(*conn));
          (void)run_migrations(db, host, migration_registry(), hook);
          ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
      } else {
        auto conn = open_catalogue(dir.path());
        DbState db(std::move(*conn));
        auto failed = run_migrations(db, host, migration_registry(), hook);
        ASSERT_FALSE(failed);
        EXPECT_NE(failed.error().find("database or disk is full. Backup available at: "), std::string::npos)
            << failed.error();
      }
      if (version == 1) {
        // A first start: nothing to keep but the schema.
        auto conn = open_catalogue(dir.path());
        DbState db(std::move(*conn));
        ASSERT_TRUE(run_migrations(db, host));
        auto guard = db.lock();
        EXPECT_EQ(joined(guard.get(), "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(count(guard.get(), "SELECT COUNT(*) FROM schema_migrations"), int(migration_registry().size()));
        continue;
      }
      expect_whole_catalogue(dir.path(), host);
      // The copy taken before the failed attempt stays the one copy before
      // its version: the start after it kept it instead of copying the file
      // again. Every copy can stand in for the catalogue.
      int before_first_pending = 0;
      for (const auto& e : fs::directory_iterator(backups_folder(dir.path()))) {
        before_first_pending += e.path().filename().string().starts_with("loupewise-before-v2-");
        EXPECT_TRUE(migrates_cleanly(e.path())) << e.path();
      }
      EXPECT_EQ(before_first_pending, 1);
    }
  }
}

// The earlier build ran version 2 outside a transaction: a kill after its
// first statement left xmp_sidecars without a version row, and every start
// after failed with "duplicate column name: xmp_sidecars".
TEST_F(CatalogueTest, CatalogueHalfMigratedByTheEarlierBuildIsRepaired) {
  const char* halves[] = {
      "ALTER TABLE app_preferences ADD COLUMN xmp_sidecars TEXT;",
      "ALTER TABLE app_preferences ADD COLUMN xmp_sidecars TEXT;"
      "ALTER TABLE photo_assets ADD COLUMN rated_here INTEGER NOT NULL DEFAULT 0;",
  };
  for (const char* half : halves) {
    SCOPED_TRACE(half);
    testing::TempDir dir;
    testing::FakeHost host(dir.path());
    write_version_one_catalogue(dir.path());
    {
      auto conn = open_catalogue(dir.path());
      ASSERT_TRUE(sql::exec(conn->get(), half));
    }
    expect_whole_catalogue(dir.path(), host);
  }
}

TEST_F(CatalogueTest, AppDataDirectoryFailureStopsBeforeMigrating) {
  auto db = open_fresh();
  host_.fail_app_data_dir("no home");
  auto result = run_migrations(*db, host_);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Failed to get app data directory: no home");
}

}  // namespace
}  // namespace loupewise

namespace loupewise {
namespace {

// A catalogue of the version before stars and labels, with rated and
// unrated photos in two folders and a stale rated count.
TEST_F(CatalogueTest, RatingModelMigrationGivesExistingPhotosNoStarsNoLabelAndKeepsRatedCounts) {
  auto db = open_fresh();
  auto guard = db->lock();
  sqlite3* c = guard.get();
  ASSERT_TRUE(apply_migrations(c, migration_registry().first(5)));
  const auto insert_asset = [&](const std::string& id, const std::string& folder, const std::string& tag) {
    return sql::exec(c, "INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, "
                        "extension, media_type, file_size, modified_at, rating_tag) VALUES ('" +
                            id + "', '" + folder + "', '/p/" + id + "', '/p/" + id + "', '" + id +
                            "', 'nef', 'raw', 1, 't', '" + tag + "')");
  };
  ASSERT_TRUE(sql::exec(c, "INSERT INTO library_folders (id, root_path, display_name, processed_count) VALUES "
                           "('f', '/p', 'p', 7), ('g', '/q', 'q', 0)"));
  ASSERT_TRUE(insert_asset("a", "f", "keep"));
  ASSERT_TRUE(insert_asset("b", "f", "none"));
  ASSERT_TRUE(insert_asset("c", "f", "reject"));
  ASSERT_TRUE(insert_asset("d", "g", "none"));

  ASSERT_TRUE(apply_migrations(c, migration_registry()));
  EXPECT_EQ(count(c, "SELECT COUNT(*) FROM photo_assets WHERE stars = 0 AND color_label = 'none'"), 4);
  const auto processed = [&](const char* folder) {
    return count(c, std::string("SELECT processed_count FROM library_folders WHERE id = '") + folder + "'");
  };
  EXPECT_EQ(processed("f"), 2);  // counted once by the migration
  EXPECT_EQ(processed("g"), 0);

  // From now on the catalogue keeps the count, whoever writes the rows.
  struct Step {
    const char* sql;
    int f, g;
  } steps[] = {
      {"UPDATE photo_assets SET rating_tag = 'maybe' WHERE id = 'b'", 3, 0},
      {"UPDATE photo_assets SET rating_tag = 'keep' WHERE id = 'a'", 3, 0},  // rated before and after
      {"UPDATE photo_assets SET stars = 5, color_label = 'red' WHERE id = 'd'", 3, 0},  // stars are no flag
      {"UPDATE photo_assets SET folder_id = 'g' WHERE id = 'a'", 2, 1},
      {"DELETE FROM photo_assets WHERE id = 'c'", 1, 1},
      {"UPDATE photo_assets SET rating_tag = 'none'", 0, 0},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(sql::exec(c, step.sql)) << step.sql;
    EXPECT_EQ(processed("f"), step.f) << step.sql;
    EXPECT_EQ(processed("g"), step.g) << step.sql;
  }
  ASSERT_TRUE(insert_asset("e", "g", "reject"));
  EXPECT_EQ(processed("g"), 1);

  for (const char* bad : {"UPDATE photo_assets SET stars = 6 WHERE id = 'b'",
                          "UPDATE photo_assets SET stars = -1 WHERE id = 'b'",
                          "UPDATE photo_assets SET color_label = 'Red' WHERE id = 'b'"})
    EXPECT_FALSE(sql::exec(c, bad)) << bad;
}

// The sort order column is made again to take the sharpness order: each
// folder keeps the order it had.
TEST_F(CatalogueTest, SharpnessOrderMigrationKeepsEachFolderOrder) {
  auto db = open_fresh();
  auto guard = db->lock();
  sqlite3* c = guard.get();
  ASSERT_TRUE(apply_migrations(c, migration_registry().first(13)));
  ASSERT_TRUE(sql::exec(c, "INSERT INTO library_folders (id, root_path, display_name, sort_order) VALUES "
                           "('f', '/p', 'p', 'capture_time'), ('g', '/q', 'q', 'file_name')"));
  EXPECT_FALSE(sql::exec(c, "UPDATE library_folders SET sort_order = 'sharpness' WHERE id = 'g'"));

  ASSERT_TRUE(apply_migrations(c, migration_registry()));
  EXPECT_EQ(joined(c, "SELECT id || ' ' || sort_order FROM library_folders ORDER BY id"), "f capture_time, g file_name");
  EXPECT_TRUE(sql::exec(c, "UPDATE library_folders SET sort_order = 'sharpness' WHERE id = 'g'"));
  EXPECT_FALSE(sql::exec(c, "UPDATE library_folders SET sort_order = 'Sharpness' WHERE id = 'g'"));
  ASSERT_TRUE(sql::exec(c, "INSERT INTO library_folders (id, root_path, display_name) VALUES ('h', '/r', 'r')"));
  EXPECT_EQ(joined(c, "SELECT sort_order FROM library_folders WHERE id = 'h'"), "file_name");
}

}  // namespace
}  // namespace loupewise
