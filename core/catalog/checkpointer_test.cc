// The background checkpointer on a real catalogue: commits never checkpoint
// inline, the checkpointer thread does, and it ends with the connection.
#include "catalog/checkpointer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>

#include "app/logging.h"
#include "assembly/startup.h"
#include "catalog/db_state.h"
#include "testing/fake_host_test_support.h"
#include "testing/temp_dir_test_support.h"
#include "testing/threads_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

bool has_thread(const std::string& name) {
  for (const auto& n : testing::thread_names())
    if (n == name) return true;
  return false;
}

class CheckpointerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::init(nullptr);
    auto started = start_core(host_, CoreOptions{.preview_engine = false});
    ASSERT_TRUE(started) << started.error();
    core_.emplace(std::move(*started));
    run("CREATE TABLE scratch (n INTEGER, payload BLOB)");
  }
  void TearDown() override {
    core_.reset();
    log::init(stderr);
  }

  void run(const std::string& sql) {
    auto guard = core_->db->lock();
    ASSERT_TRUE(sql::exec(guard.get(), sql)) << sql;
  }

  // Inserts `count` rows of 12 KB each, numbered from `first`; 400 rows pass
  // the checkpoint threshold.
  static void insert_rows(sqlite3* db, int first, int count) {
    for (int i = first; i < first + count; ++i)
      ASSERT_TRUE(sql::exec(db, "INSERT INTO scratch VALUES (" + std::to_string(i) + ", randomblob(12000))"));
  }

  // Rows of scratch in the database file alone, without its write-ahead
  // log: what checkpoints have copied so far.
  std::int64_t rows_in_main_file() {
    fs::path copy = tmp_.path() / "main-only.db";
    fs::remove(copy);
    fs::copy_file(db_path(), copy);
    auto conn = sql::open(copy.string(), SQLITE_OPEN_READWRITE);
    EXPECT_TRUE(conn) << conn.error();
    sql::Statement q(conn->get(), "SELECT COUNT(*) FROM scratch");
    if (!q.ok()) return -1;  // the table itself is not in the file yet
    EXPECT_TRUE(q.step().value_or(false));
    return q.int64(0);
  }

  fs::path db_path() const { return tmp_.path() / "loupewise" / "loupewise.db"; }
  fs::path wal_path() const { return tmp_.path() / "loupewise" / "loupewise.db-wal"; }

  testing::TempDir tmp_;
  testing::FakeHost host_{tmp_.path()};
  std::optional<Core> core_;
};

TEST_F(CheckpointerTest, ALargeCommitIsCheckpointedByTheThreadNotByTheCommit) {
  {
    auto guard = core_->db->lock();
    ASSERT_TRUE(sql::exec(guard.get(), "BEGIN"));
    insert_rows(guard.get(), 0, 400);
    ASSERT_TRUE(sql::exec(guard.get(), "COMMIT"));
    // Still holding the lock: the commit returned without copying anything
    // into the database file, and the checkpointer cannot have run.
    EXPECT_LE(rows_in_main_file(), 0);
  }
  core_->db->wait_for_checkpoints();
  EXPECT_EQ(rows_in_main_file(), 400);
}

TEST_F(CheckpointerTest, WriteAheadLogStopsGrowingUnderManyCommits) {
  std::uintmax_t first_size = 0;
  for (int batch = 0; batch < 3; ++batch) {
    {
      auto guard = core_->db->lock();
      insert_rows(guard.get(), batch * 400, 400);
    }
    core_->db->wait_for_checkpoints();
    if (batch == 0) first_size = fs::file_size(wal_path());
  }
  // Each batch alone passes the threshold; once checkpointed, the log is
  // reused from its start instead of growing by another batch.
  EXPECT_GT(first_size, 1000u * 4096u);
  EXPECT_LT(fs::file_size(wal_path()), first_size * 3 / 2);
  EXPECT_EQ(rows_in_main_file(), 1200);
}

TEST_F(CheckpointerTest, SmallCommitsLeaveTheLogAlone) {
  {
    auto guard = core_->db->lock();
    insert_rows(guard.get(), 0, 10);
  }
  core_->db->wait_for_checkpoints();
  EXPECT_LE(rows_in_main_file(), 0);
}

TEST_F(CheckpointerTest, ThreadEndsWithTheConnectionWhichClosesWithEverythingInTheFile) {
  EXPECT_TRUE(has_thread("db-checkpoint"));
  {
    auto guard = core_->db->lock();
    insert_rows(guard.get(), 0, 400);
  }
  // Shut down at once, with a checkpoint requested or running.
  core_.reset();
  EXPECT_FALSE(has_thread("db-checkpoint"));
  // Closing the last connection checkpoints the rest and removes the log.
  EXPECT_FALSE(fs::exists(wal_path()));
  EXPECT_EQ(rows_in_main_file(), 400);
}

TEST(Checkpointer, RequestsWaitingBehindARunAreMergedAndIgnoredOnceStopped) {
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  int runs = 0;
  auto started = Checkpointer::start([&] {
    std::unique_lock lock(m);
    ++runs;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  });
  ASSERT_TRUE(started);
  Checkpointer& checkpointer = **started;
  // Below the threshold a commit asks for nothing.
  EXPECT_EQ(Checkpointer::on_commit(&checkpointer, nullptr, "main", Checkpointer::kThresholdPages - 1), SQLITE_OK);
  checkpointer.request();  // the first run starts and blocks
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return runs == 1; });
  }
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(Checkpointer::on_commit(&checkpointer, nullptr, "main", Checkpointer::kThresholdPages + i), SQLITE_OK);
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  checkpointer.wait_until_idle();
  // One run for the first request, one for the five merged behind it.
  EXPECT_EQ(checkpointer.completed(), 2u);
  EXPECT_EQ(runs, 2);
  checkpointer.stop();
  checkpointer.request();  // ignored once stopped
  checkpointer.wait_until_idle();
  EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace loupewise
