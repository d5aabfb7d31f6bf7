#include "catalog/restore.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "catalog/connection.h"
#include "catalog/migrations.h"
#include "catalog/sqlite.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// A small SQLite database at `path` holding `marker`.
void write_database(const fs::path& path, const std::string& marker) {
  fs::create_directories(path.parent_path());
  auto conn = sql::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  ASSERT_TRUE(conn) << conn.error();
  ASSERT_TRUE(sql::exec(conn->get(), "CREATE TABLE marker (text TEXT); INSERT INTO marker VALUES ('" + marker + "');"));
}

class RestoreTest : public ::testing::Test {
 protected:
  fs::path backups() const { return backups_folder(tmp_.path()); }
  fs::path catalogue() const { return database_path(tmp_.path()); }
  testing::TempDir tmp_;
};

TEST_F(RestoreTest, TellsWhatLiesAtTheCataloguePath) {
  EXPECT_EQ(inspect_catalogue_file(catalogue()), CatalogueFile::Missing);
  write(catalogue(), "");
  EXPECT_EQ(inspect_catalogue_file(catalogue()), CatalogueFile::Empty);
  write(catalogue(), "SQLite format 2\0 and more");
  EXPECT_EQ(inspect_catalogue_file(catalogue()), CatalogueFile::NotADatabase);
  fs::remove(catalogue());
  write_database(catalogue(), "x");
  EXPECT_EQ(inspect_catalogue_file(catalogue()), CatalogueFile::Database);
  fs::remove(catalogue());
  fs::create_directory(catalogue());
  EXPECT_EQ(inspect_catalogue_file(catalogue()), CatalogueFile::NotADatabase);
}

TEST_F(RestoreTest, NewestBackupIsTheLatestByNameAmongRealDatabases) {
  EXPECT_EQ(newest_backup(backups()), std::nullopt) << "no folder";
  write_database(backups() / "loupewise-before-v1-1700000000.db", "first start");
  write_database(backups() / "loupewise-manual-1700000500.db", "manual");
  write_database(backups() / "loupewise-before-v2-1700000900.db", "newest");
  // Later by name but no usable copy, or not a backup's name at all.
  write(backups() / "loupewise-manual-1700009000.db", "");
  write(backups() / "loupewise-manual-1700009001.db", "half a copy");
  write_database(backups() / "loupewise-manual-1700009002.db.part-1234", "unfinished");
  write_database(backups() / "loupewise-manual-latest.db", "no time");
  write_database(backups() / "other-1800000000.db", "another program");
  fs::create_directory(backups() / "loupewise-manual-1900000000.db");
  EXPECT_EQ(newest_backup(backups()), backups() / "loupewise-before-v2-1700000900.db");
}

// The restore offer names a copy that works: a newer copy of a file that
// does not migrate (here a catalogue whose version 1 lacks the asset
// columns a later migration updates) is passed over.
TEST_F(RestoreTest, NewestBackupIsOneThatOpensAndMigratesCleanly) {
  write_database(backups() / "loupewise-before-v2-1700000000.db", "sound");
  const fs::path broken = backups() / "loupewise-before-v2-1700000500.db";
  write_database(broken, "broken");
  {
    auto conn = sql::open(broken.string(), SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(sql::exec(conn->get(),
        "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at TEXT);"
        "INSERT INTO schema_migrations (version, name) VALUES (1, 'initial_schema');"
        "CREATE TABLE app_preferences (id INTEGER PRIMARY KEY);"
        "CREATE TABLE photo_assets (id TEXT PRIMARY KEY);"));
  }
  const std::string before = read_all(broken);
  EXPECT_FALSE(migrates_cleanly(broken));
  EXPECT_EQ(newest_backup(backups()), backups() / "loupewise-before-v2-1700000000.db");
  EXPECT_EQ(read_all(broken), before) << "checking a copy never changes it";
}

TEST_F(RestoreTest, NewestBackupOfTheSameSecondIsTheLaterWritten) {
  write_database(backups() / "loupewise-manual-1700000000.db", "a");
  write_database(backups() / "loupewise-before-v2-1700000000.db", "b");
  fs::last_write_time(backups() / "loupewise-manual-1700000000.db",
                      fs::last_write_time(backups() / "loupewise-before-v2-1700000000.db") + std::chrono::seconds(1));
  EXPECT_EQ(newest_backup(backups()), backups() / "loupewise-manual-1700000000.db");
}

TEST_F(RestoreTest, MovesTheCatalogueAndItsCompanionsAsideAndPutsTheCopyInPlace) {
  const fs::path backup = backups() / "loupewise-manual-1700000000.db";
  write_database(backup, "restored");
  const std::string backup_bytes = read_all(backup);
  write(catalogue(), "garbage");
  write(catalogue().string() + "-wal", "stale log");
  write(catalogue().string() + "-shm", "stale index");

  auto aside = restore_backup(tmp_.path(), backup);
  ASSERT_TRUE(aside) << aside.error();
  ASSERT_TRUE(*aside);
  EXPECT_EQ((*aside)->parent_path(), data_folder(tmp_.path()));
  EXPECT_THAT((*aside)->filename().string(), ::testing::MatchesRegex("loupewise-unreadable-[0-9]+\\.db"));
  EXPECT_EQ(read_all(**aside), "garbage");
  EXPECT_EQ(read_all((*aside)->string() + "-wal"), "stale log");
  EXPECT_EQ(read_all((*aside)->string() + "-shm"), "stale index");

  // The stale log is not left beside the restored file, where SQLite would
  // replay it onto the copy.
  EXPECT_FALSE(fs::exists(catalogue().string() + "-wal"));
  EXPECT_FALSE(fs::exists(catalogue().string() + "-shm"));
  EXPECT_EQ(read_all(catalogue()), backup_bytes);
  EXPECT_EQ(read_all(backup), backup_bytes);
  for (const auto& entry : fs::directory_iterator(data_folder(tmp_.path())))
    EXPECT_THAT(entry.path().filename().string(), ::testing::Not(::testing::HasSubstr("restoring")));

  // A second restore in the same second keeps the first file aside too.
  write(catalogue(), "");
  auto again = restore_backup(tmp_.path(), backup);
  ASSERT_TRUE(again && *again) << (again ? "nothing moved" : again.error());
  EXPECT_NE(**again, **aside);
  EXPECT_EQ(read_all(**aside), "garbage");
  EXPECT_EQ(fs::file_size(**again), 0u);
}

TEST_F(RestoreTest, ABackupThatCannotBeCopiedMovesNothing) {
  write(catalogue(), "");
  auto restored = restore_backup(tmp_.path(), backups() / "loupewise-manual-1.db");
  ASSERT_FALSE(restored);
  EXPECT_THAT(restored.error(), ::testing::StartsWith("Cannot restore the backup: Cannot copy "));
  EXPECT_TRUE(fs::exists(catalogue()));
  std::vector<fs::path> left;
  for (const auto& entry : fs::directory_iterator(data_folder(tmp_.path()))) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<fs::path>{"loupewise.db"});
}

}  // namespace
}  // namespace loupewise
