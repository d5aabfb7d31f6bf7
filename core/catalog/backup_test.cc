#include "catalog/backup.h"
#include "catalog/migrations.h"

#include <gtest/gtest.h>

#include <fstream>

#include "assembly/startup.h"
#include "catalog/db_state.h"
#include "catalog/migrations.h"
#include "testing/fake_host_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

std::int64_t count_in(const fs::path& file, const char* sql) {
  auto conn = sql::open(file.string(), SQLITE_OPEN_READONLY);
  EXPECT_TRUE(conn) << conn.error();
  sql::Statement q(conn->get(), sql);
  EXPECT_TRUE(q.ok()) << q.error();
  EXPECT_TRUE(q.step().value());
  return q.int64(0);
}

class BackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = start_core(host_);
    ASSERT_TRUE(started) << started.error();
    core_ = std::move(*started);
  }
  testing::TempDir tmp_;
  testing::FakeHost host_{tmp_.path()};
  Core core_;
};

TEST_F(BackupTest, ManualBackupHoldsChangesStillInTheWriteAheadLog) {
  {
    auto guard = core_.db->lock();
    ASSERT_TRUE(sql::exec(guard.get(),
        "INSERT INTO library_folders (id, root_path, display_name) VALUES ('f', '/shoot', 'shoot');"));
  }
  // The change sits in the -wal file: the main file alone does not hold it.
  ASSERT_GT(fs::file_size(tmp_.path() / "loupewise" / "loupewise.db-wal"), 0u);

  auto outcome = core_.dispatcher->invoke("backup_database", Json::object());
  ASSERT_TRUE(outcome.ok) << outcome.value;
  fs::path copy = outcome.value.get<std::string>();
  EXPECT_EQ(copy.parent_path(), tmp_.path() / "loupewise" / "backups");
  EXPECT_TRUE(copy.filename().string().starts_with("loupewise-manual-"));
  EXPECT_EQ(count_in(copy, "SELECT COUNT(*) FROM library_folders"), 1);
  EXPECT_EQ(count_in(copy, "SELECT COUNT(*) FROM schema_migrations"), int(migration_registry().size()));
  // No half-written companions are left beside the copy.
  for (auto& e : fs::directory_iterator(copy.parent_path()))
    EXPECT_EQ(e.path().string().find(".part-"), std::string::npos) << e.path();
}

TEST_F(BackupTest, CopyReplacesAnExistingFileOfTheSameName) {
  fs::path dest = tmp_.path() / "copy.db";
  std::ofstream(dest) << "not a database";
  auto guard = core_.db->lock();
  ASSERT_TRUE(copy_database(guard.get(), dest));
  EXPECT_EQ(count_in(dest, "SELECT COUNT(*) FROM schema_migrations"), int(migration_registry().size()));
}

TEST_F(BackupTest, MissingDatabaseFileFailsWithBackupFailed) {
  testing::TempDir other;
  testing::FakeHost empty_host(other.path());
  auto started = start_core(empty_host);
  ASSERT_TRUE(started);
  fs::remove(other.path() / "loupewise" / "loupewise.db");
  auto outcome = started->dispatcher->invoke("backup_database", Json::object());
  ASSERT_FALSE(outcome.ok);
  EXPECT_TRUE(outcome.value.get<std::string>().starts_with("Backup failed: ")) << outcome.value;
}

TEST_F(BackupTest, AppDataPathDoesNotRecreateTheFolder) {
  fs::remove_all(tmp_.path() / "loupewise");
  auto outcome = core_.dispatcher->invoke("get_app_data_path", Json::object());
  ASSERT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.value, (tmp_.path() / "loupewise").string());
  EXPECT_FALSE(fs::exists(tmp_.path() / "loupewise"));
  host_.fail_app_data_dir("unknown home");
  auto failed = core_.dispatcher->invoke("get_app_data_path", Json::object());
  EXPECT_EQ(failed.value, "App data dir error: unknown home");
}

}  // namespace
}  // namespace loupewise
