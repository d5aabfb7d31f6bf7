/*
 * Runs start_core with a fake host rooted in a temporary folder and judges the outcome by the
 * files on disk, the rows in the catalogue and the captured log. The fixture collects log lines in
 * a list that the tests search for pieces of text. The failure cases first spoil the directory or
 * the catalogue file, then check how the error message begins.
 */
#include "app/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "app/logging.h"
#include "catalog/db_state.h"
#include "testing/fake_host.h"
#include "testing/temp_dir.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;
using testing::FakeHost;
using testing::TempDir;

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The callback holds a pointer to this fixture, so TearDown must direct the log elsewhere
    // before lines_ is destroyed.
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
    // The folder is tested first because directory_iterator throws when it does not exist; no
    // folder then reads as no backups.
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
    // The first core lives only in this block, so the second start below opens a catalogue that
    // has been closed.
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
    EXPECT_TRUE(logged("Database initialized and migrations applied"));
    // start_core logs this text at debug level, so its absence shows that such lines do not reach
    // the callback.
    EXPECT_FALSE(logged("App handle initialized"));

    // Destruction runs backwards: the statement ends first, then the lock is released, and only
    // then does the core with its DbState go.
    auto guard = core->db->lock();
    sql::Statement q(guard.get(), "SELECT version, name FROM schema_migrations");
    ASSERT_TRUE(q.step().value());
    EXPECT_EQ(q.int64(0), 1);
    EXPECT_EQ(q.text(1), "initial_schema");
    // No second row: exactly one migration has been recorded.
    EXPECT_FALSE(q.step().value());
  }
  // Without this the searches below could match lines of the first start.
  lines_.clear();
  auto again = start_core(host);
  ASSERT_TRUE(again) << again.error();
  EXPECT_TRUE(logged("Current database schema version: 1"));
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
  fs::create_directories(dir);
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  FakeHost host(dir);
  auto core = start_core(host);
  // Write permission comes back before the assertions, since ASSERT_FALSE leaves the test at once
  // and the folder could then not be emptied.
  fs::permissions(dir, fs::perms::owner_all);
  ASSERT_FALSE(core);
  EXPECT_TRUE(core.error().starts_with("Failed to initialize database")) << core.error();
}

TEST_F(StartupTest, FileThatIsNotSqliteIsLeftAlone) {
  fs::create_directories(tmp_.path() / "loupewise");
  fs::path db = tmp_.path() / "loupewise" / "loupewise.db";
  std::string junk(4096, 'j');
  std::ofstream(db, std::ios::binary) << junk;
  FakeHost host(tmp_.path());
  auto core = start_core(host);
  ASSERT_FALSE(core);
  EXPECT_TRUE(core.error().starts_with("Failed to initialize database: Failed to configure database PRAGMAs: "))
      << core.error();
  std::ifstream in(db, std::ios::binary);
  std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(after, junk);
}

TEST_F(StartupTest, ExitWritesExactlyTwoLines) {
  log_exit();
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_TRUE(lines_[0].ends_with("[loupewise_lib][INFO] Loupewise application exiting \xE2\x80\x94 performing cleanup"));
  EXPECT_TRUE(lines_[1].ends_with("[loupewise_lib][INFO] Cleanup complete"));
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
