#include "assembly/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <fstream>

#include "app/logging.h"
#include "bridge/command_table.h"
#include "catalog/db_state.h"
#include "catalog/migrations.h"
#include "catalog/restore.h"
#include "testing/fake_host_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;
using testing::FakeHost;
using testing::TempDir;

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::init(nullptr, [this](std::string_view line) { lines_.emplace_back(line); });
  }
  void TearDown() override { log::init(stderr); }

  bool logged(std::string_view text) const {
    for (const auto& l : lines_)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<fs::path> backups() const {
    std::vector<fs::path> out;
    auto dir = tmp_.path() / "loupewise" / "backups";
    if (fs::exists(dir))
      for (auto& e : fs::directory_iterator(dir)) out.push_back(e.path());
    return out;
  }

  TempDir tmp_;
  std::vector<std::string> lines_;
};

TEST_F(StartupTest, FirstStartCreatesCatalogueAndBackupSecondStartCopiesNothing) {
  FakeHost host(tmp_.path());
  {
    auto core = start_core(host);
    ASSERT_TRUE(core) << core.error();
    EXPECT_TRUE(fs::exists(tmp_.path() / "loupewise" / "loupewise.db"));
    auto copies = backups();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0].filename().string().starts_with("loupewise-before-v1-"));
    EXPECT_TRUE(logged("[loupewise_lib][INFO] Loupewise application starting up"));
    EXPECT_TRUE(logged("Current database schema version: 0"));
    EXPECT_TRUE(logged("Applying migration v1: initial_schema"));
    EXPECT_TRUE(logged("Migration v1 (initial_schema) applied successfully"));
    EXPECT_TRUE(logged("Migration v2 (xmp_sidecars) applied successfully"));
    EXPECT_TRUE(logged("Database initialized and migrations applied"));
    EXPECT_FALSE(logged("App handle initialized"));

    auto guard = core->db->lock();
    sql::Statement q(guard.get(), "SELECT version, name FROM schema_migrations ORDER BY version");
    for (const Migration& m : migration_registry()) {
      ASSERT_TRUE(q.step().value());
      EXPECT_EQ(q.int64(0), m.version);
      EXPECT_EQ(q.text(1), m.name);
    }
    EXPECT_FALSE(q.step().value());
  }
  lines_.clear();
  auto again = start_core(host);
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE(logged("Current database schema version: " + std::to_string(migration_registry().back().version)));
  EXPECT_TRUE(logged("Database schema is up to date"));
  EXPECT_EQ(backups().size(), 1u);
}

TEST_F(StartupTest, UnwritableAppDataDirectoryStopsStartup) {
  // A regular file where the app data directory should be: the data folder
  // cannot be created even by root.
  fs::path blocker = tmp_.path() / "blocked";
  std::ofstream(blocker) << "x";
  FakeHost host(blocker / "com.loupewise.app");
  auto core = start_core(host);
  ASSERT_FALSE(core);
  EXPECT_TRUE(core.error().starts_with("Failed to initialize database: Failed to create database directory: "))
      << core.error();
}

TEST_F(StartupTest, ReadOnlyAppDataDirectoryStopsStartup) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
  fs::path dir = tmp_.path() / "ro";
  fs::create_directories(dir / "loupewise");
  fs::permissions(dir / "loupewise", fs::perms::owner_read | fs::perms::owner_exec);
  FakeHost host(dir);
  auto core = start_core(host);
  fs::permissions(dir / "loupewise", fs::perms::owner_all);
  ASSERT_FALSE(core);
  EXPECT_EQ(core.error(), "Failed to initialize database: The catalogue folder " + (dir / "loupewise").string() +
                              " is read-only");
}

// A catalogue on a mount that became read-only (a card's write lock, a
// remount after errors) refuses to start with a message that says so,
// instead of serving reads while every rating fails.
TEST_F(StartupTest, CatalogueOnAReadOnlyMountSaysSo) {
  fs::path mount_point = tmp_.path() / "mount";
  fs::create_directories(mount_point);
  if (geteuid() != 0 || ::mount("catalogue", mount_point.c_str(), "tmpfs", 0, "size=16m") != 0)
    GTEST_SKIP() << "needs root to mount a tmpfs";
  FakeHost host(mount_point);
  {
    auto core = start_core(host);
    ASSERT_TRUE(core) << core.error();
  }
  ASSERT_EQ(::mount("catalogue", mount_point.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
  auto refused = start_core(host);
  ::umount2(mount_point.c_str(), MNT_DETACH);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Failed to initialize database: The catalogue folder " +
                                 (mount_point / "loupewise").string() + " is read-only");
}

// What a process killed in the middle leaves is cleared at the next start:
// unfinished copies in the backups folder and an unfinished restore go,
// finished copies stay; folders left scanning go back to their status
// before the scan.
TEST_F(StartupTest, StartUpClearsWhatAKilledProcessLeftBehind) {
  FakeHost host(tmp_.path());
  {
    auto core = start_core(host);
    ASSERT_TRUE(core) << core.error();
    auto guard = core->db->lock();
    ASSERT_TRUE(sql::exec(guard.get(),
        "INSERT INTO library_folders (id, root_path, display_name, scan_status, status_before_scan) VALUES "
        "('rescanned', '/a', 'a', 'scanning', 'ready'), ('failed before', '/b', 'b', 'scanning', 'error'),"
        "('old with rows', '/c', 'c', 'scanning', NULL), ('old empty', '/d', 'd', 'scanning', NULL),"
        "('untouched', '/e', 'e', 'partial', NULL);"
        "INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, extension, media_type, "
        "file_size, modified_at) VALUES ('x', 'old with rows', '/c/x.nef', '/c/x.nef', 'x.nef', 'nef', 'raw', 1, 't');"));
  }
  const fs::path folder = tmp_.path() / "loupewise";
  const std::vector<fs::path> ours = {
      folder / "backups" / "loupewise-manual-1700000000.db.part-0b1c",
      folder / "backups" / "loupewise-manual-1700000000.db.part-0b1c-journal",
      folder / "backups" / "loupewise-before-v3-1700000001.db.part-77aa",
      folder / ".loupewise.db.restoring-5e5e",
  };
  const std::vector<fs::path> kept = {folder / "backups" / "notes.part-1",
                                      folder / "backups" / "loupewise-manual-1.db"};
  for (const auto& path : ours) std::ofstream(path) << "half";
  for (const auto& path : kept) std::ofstream(path) << "theirs";
  const std::size_t copies = backups().size();

  auto core = start_core(host);
  ASSERT_TRUE(core) << core.error();
  for (const auto& path : ours) EXPECT_FALSE(fs::exists(path)) << path;
  for (const auto& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
  EXPECT_EQ(backups().size(), copies - 3);
  auto guard = core->db->lock();
  sql::Statement q(guard.get(), "SELECT id, scan_status, status_before_scan IS NULL FROM library_folders ORDER BY id");
  std::vector<std::string> statuses;
  while (q.step().value()) statuses.push_back(q.text(0) + ": " + q.text(1) + (q.int64(2) ? "" : " (kept)"));
  EXPECT_EQ(statuses, (std::vector<std::string>{"failed before: error", "old empty: idle", "old with rows: ready",
                                                "rescanned: ready", "untouched: partial"}));
}

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A catalogue that held one folder, with a manual backup of it, whose file
// is then replaced by `content`.
class DamagedCatalogueTest : public StartupTest {
 protected:
  fs::path db() const { return tmp_.path() / "loupewise" / "loupewise.db"; }

  // Returns the manual backup's path.
  fs::path work_then_backup() {
    FakeHost host(tmp_.path());
    auto core = start_core(host);
    EXPECT_TRUE(core) << core.error();
    {
      auto guard = core->db->lock();
      EXPECT_TRUE(sql::exec(guard.get(), "INSERT INTO library_folders (id, root_path, display_name) "
                                         "VALUES ('f', '/shoot', 'shoot')"));
    }
    auto backup = core->dispatcher->invoke("backup_database", Json::object());
    EXPECT_TRUE(backup.ok) << backup.value;
    return backup.value.get<std::string>();
  }
  void replace_catalogue(const std::string& content) {
    fs::create_directories(db().parent_path());
    for (const char* companion : {"-wal", "-shm"}) fs::remove(db().string() + companion);
    std::ofstream(db(), std::ios::binary | std::ios::trunc) << content;
  }
};

TEST_F(DamagedCatalogueTest, UnreadableCatalogueIsRefusedAndLeftAlone) {
  struct Case {
    const char* name;
    std::string content;
    bool with_backup;
    const char* reason;
  };
  const Case cases[] = {
      {"empty with a backup", "", true, "is empty (0 bytes) while backups exist; it was left as it is"},
      {"garbage with a backup", std::string(4096, 'j'), true, "is not an SQLite database; it was left as it is."},
      {"garbage without backups", std::string(10, 'j'), false, "is not an SQLite database; it was left as it is."},
      {"a short start of the header", "SQLite", false, "is not an SQLite database"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(tmp_.path() / "loupewise");
    std::optional<fs::path> backup;
    if (c.with_backup) backup = work_then_backup();
    replace_catalogue(c.content);

    FakeHost host(tmp_.path());
    auto core = start_core(host);
    ASSERT_FALSE(core);
    EXPECT_TRUE(core.error().starts_with("Failed to initialize database: The catalogue file " + db().string()))
        << core.error();
    EXPECT_THAT(core.error(), ::testing::HasSubstr(c.reason));
    EXPECT_EQ(read_all(db()), c.content);
    EXPECT_FALSE(fs::exists(db().string() + "-wal"));

    const auto failure = explain_startup_failure(tmp_.path(), core.error());
    EXPECT_EQ(failure.restorable, c.with_backup);
    EXPECT_EQ(failure.newest_backup, backup);
    EXPECT_EQ(failure.backups_folder, tmp_.path() / "loupewise" / "backups");
    const auto text = startup_failure_text(failure);
    EXPECT_THAT(text, ::testing::HasSubstr(core.error()));
    EXPECT_THAT(text, ::testing::HasSubstr("Automatic backups of the catalogue are kept in " +
                                           failure.backups_folder.string() + "."));
    if (backup) {
      // The newest backup is the manual one, taken after the first start's.
      EXPECT_THAT(core.error(), ::testing::HasSubstr("The newest backup is " + backup->string() +
                                                     ": to restore it, move " + db().string() +
                                                     " aside and copy the backup in its place."));
    }
  }
}

// A catalogue that fails to migrate offers the newest backup that migrates
// cleanly, never the copy of the failing file itself, and that copy is taken
// once however often start-up is tried.
TEST_F(DamagedCatalogueTest, MigrationFailureOffersABackupThatMigratesCleanly) {
  const fs::path sound = work_then_backup();
  {
    auto conn = sql::open(db().string(), SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(sql::exec(conn->get(),
        "INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, extension, media_type, "
        "file_size, modified_at, rating_tag) VALUES ('a', 'f', '/shoot/a.nef', '/shoot/a.nef', 'a.nef', 'nef', "
        "'raw', 1, 't', 'keep');"
        "DELETE FROM schema_migrations WHERE version > 1;"
        "CREATE TRIGGER damaged BEFORE UPDATE ON photo_assets BEGIN SELECT RAISE(ABORT, 'damaged'); END;"));
  }
  FakeHost host(tmp_.path());
  for (int attempt = 0; attempt < 3; ++attempt) {
    auto core = start_core(host);
    ASSERT_FALSE(core);
    EXPECT_THAT(core.error(), ::testing::HasSubstr("Migration v2 (xmp_sidecars) failed: damaged"));
  }
  int copies_before_v2 = 0;
  for (const auto& copy : backups()) copies_before_v2 += copy.filename().string().starts_with("loupewise-before-v2-");
  EXPECT_EQ(copies_before_v2, 1);

  auto failure = explain_startup_failure(tmp_.path(), start_core(host).error());
  EXPECT_TRUE(failure.restorable);
  EXPECT_EQ(failure.newest_backup, sound);
}

TEST_F(DamagedCatalogueTest, EmptyCatalogueWithoutBackupsIsAFirstStart) {
  replace_catalogue("");
  FakeHost host(tmp_.path());
  auto core = start_core(host);
  ASSERT_TRUE(core) << core.error();
  EXPECT_TRUE(logged("Applying migration v1: initial_schema"));
  EXPECT_EQ(backups().size(), 1u);
}

TEST_F(DamagedCatalogueTest, RestoringTheNewestBackupLetsStartUpGoOn) {
  const fs::path backup = work_then_backup();
  replace_catalogue("");
  FakeHost host(tmp_.path());
  auto refused = start_core(host);
  ASSERT_FALSE(refused);
  auto failure = explain_startup_failure(tmp_.path(), refused.error());
  ASSERT_TRUE(failure.restorable);

  auto aside = restore_backup(tmp_.path(), *failure.newest_backup);
  ASSERT_TRUE(aside) << aside.error();
  ASSERT_TRUE(*aside);
  EXPECT_TRUE(fs::exists(**aside));
  EXPECT_EQ(fs::file_size(**aside), 0u);

  auto core = start_core(host);
  ASSERT_TRUE(core) << core.error();
  auto guard = core->db->lock();
  sql::Statement q(guard.get(), "SELECT root_path FROM library_folders");
  ASSERT_TRUE(q.step().value());
  EXPECT_EQ(q.text(0), "/shoot");
  EXPECT_TRUE(fs::exists(backup));
}

TEST_F(StartupTest, ExitWritesExactlyTwoLines) {
  log_exit();
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_TRUE(lines_[0].ends_with("[loupewise_lib][INFO] Loupewise application exiting \xE2\x80\x94 performing cleanup"));
  EXPECT_TRUE(lines_[1].ends_with("[loupewise_lib][INFO] Cleanup complete"));
}

// Every command commands.json declares has its handler once the core runs
// (a handler for a command it lacks stops start-up).
TEST_F(StartupTest, EveryDeclaredCommandHasAHandler) {
  FakeHost host(tmp_.path());
  auto core = start_core(host, {.preview_engine = false});
  ASSERT_TRUE(core) << core.error();
  std::vector<std::string_view> unbound;
  for (const auto& command : command_table())
    if (!core->dispatcher->bound(command.name)) unbound.push_back(command.name);
  EXPECT_THAT(unbound, ::testing::IsEmpty());
}

TEST_F(StartupTest, StorageCommandsAreBound) {
  FakeHost host(tmp_.path());
  auto core = start_core(host);
  ASSERT_TRUE(core);
  auto path = core->dispatcher->invoke("get_app_data_path", Json::object());
  ASSERT_TRUE(path.ok);
  EXPECT_EQ(path.value, (tmp_.path() / "loupewise").string());
}

}  // namespace
}  // namespace loupewise
