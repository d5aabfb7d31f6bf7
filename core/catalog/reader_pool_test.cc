// The catalogue's readers on a real file: they answer beside a writer that
// holds its lock in an open transaction, see every commit made before they
// start, never write, and go with their catalogue.
#include "catalog/reader_pool.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>

#include "app/logging.h"
#include "catalog/backup.h"
#include "catalog/connection.h"
#include "catalog/db_state.h"
#include "catalog/restore.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::init(nullptr);
    db_ = open_state();
    write("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL); INSERT INTO notes VALUES (1, 'first')");
  }
  void TearDown() override {
    db_.reset();
    log::init(stderr);
  }

  std::unique_ptr<DbState> open_state() {
    auto conn = open_catalogue(tmp_.path());
    EXPECT_TRUE(conn) << conn.error();
    return std::make_unique<DbState>(std::move(*conn));
  }

  void write(const std::string& sql) {
    auto guard = db_->lock();
    ASSERT_TRUE(sql::exec(guard.get(), sql)) << sql;
  }

  // The note's text read on a reader; the error text when that fails.
  static std::string read_note(DbState& db) {
    auto reader = db.read();
    if (!reader) return "error: " + reader.error();
    sql::Statement q(reader->get(), "SELECT text FROM notes WHERE id = 1");
    auto row = q.step();
    if (!row) return "error: " + row.error();
    return *row ? q.text(0) : "no row";
  }

  fs::path wal_path() const { return database_path(tmp_.path()).string() + "-wal"; }

  testing::TempDir tmp_;
  std::unique_ptr<DbState> db_;
};

TEST_F(ReaderTest, AReadAnswersWhileTheWriterHoldsItsLockInAnOpenTransaction) {
  std::future<std::string> during;
  {
    auto guard = db_->lock();
    ASSERT_TRUE(sql::exec(guard.get(), "BEGIN IMMEDIATE; UPDATE notes SET text = 'uncommitted' WHERE id = 1"));
    during = std::async(std::launch::async, [this] { return read_note(*db_); });
    // A read that queued behind the lock would still be waiting here.
    EXPECT_EQ(during.wait_for(10s), std::future_status::ready) << "the read waited for the writer";
    ASSERT_TRUE(sql::exec(guard.get(), "COMMIT"));
  }
  EXPECT_EQ(during.get(), "first");  // the committed state, not the write in progress
  EXPECT_EQ(read_note(*db_), "uncommitted");
}

TEST_F(ReaderTest, AReaderGivenBackSeesTheCommitsMadeAfterItsLastRead) {
  // Each round reuses the same pooled connection: a snapshot kept from the
  // round before would show the previous text.
  for (const std::string text : {"second", "third", "fourth"}) {
    write("UPDATE notes SET text = '" + text + "' WHERE id = 1");
    EXPECT_EQ(read_note(*db_), text);
  }

  // A lease that ends inside its own read transaction does not pin it.
  {
    auto reader = db_->read();
    ASSERT_TRUE(reader) << reader.error();
    ASSERT_TRUE(sql::exec(reader->get(), "BEGIN; SELECT count(*) FROM notes"));
  }
  write("UPDATE notes SET text = 'after the open transaction' WHERE id = 1");
  EXPECT_EQ(read_note(*db_), "after the open transaction");
}

TEST_F(ReaderTest, ReadersAreReadOnlyWithTheCatalogueSettings) {
  auto reader = db_->read();
  ASSERT_TRUE(reader) << reader.error();
  auto refused = sql::exec(reader->get(), "UPDATE notes SET text = 'through a reader'");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("readonly"), std::string::npos) << refused.error();

  for (const auto& [pragma, value] : {std::pair{"journal_mode", "wal"}, {"foreign_keys", "1"}, {"busy_timeout", "5000"},
                                      {"synchronous", "1"}}) {
    sql::Statement q(reader->get(), std::string("PRAGMA ") + pragma);
    ASSERT_TRUE(q.step().value_or(false)) << pragma;
    EXPECT_EQ(q.text(0), value) << pragma;
  }
}

TEST_F(ReaderTest, ManyReadersAtOnceEachGetAConnectionOfTheirOwn) {
  std::vector<DbState::Reader> held;
  for (std::size_t i = 0; i < ReaderPool::kKeptIdle + 2; ++i) {
    auto reader = db_->read();
    ASSERT_TRUE(reader) << reader.error();
    for (const auto& other : held) EXPECT_NE(other.get(), reader->get());
    held.push_back(std::move(*reader));
  }
  held.clear();  // the extra ones close, the rest wait for the next reads
  EXPECT_EQ(read_note(*db_), "first");
}

TEST_F(ReaderTest, ClosingTheCatalogueAfterReadsLeavesNoWriteAheadLog) {
  // The writer must close last: only the last connection to go folds the
  // log back into the file and removes it.
  std::vector<DbState::Reader> held;
  for (int i = 0; i < 2; ++i) held.push_back(std::move(*db_->read()));
  held.clear();
  ASSERT_EQ(read_note(*db_), "first");
  ASSERT_TRUE(fs::exists(wal_path()));
  db_.reset();
  EXPECT_FALSE(fs::exists(wal_path()));
}

TEST_F(ReaderTest, AfterABackupIsRestoredTheReadersOfTheNewCatalogueReadIt) {
  const fs::path backup = backups_folder(tmp_.path()) / "loupewise-manual-100.db";
  fs::create_directories(backup.parent_path());
  ASSERT_TRUE(copy_database_file(database_path(tmp_.path()), backup));
  write("UPDATE notes SET text = 'after the backup' WHERE id = 1");
  ASSERT_EQ(read_note(*db_), "after the backup");

  db_.reset();
  auto aside = restore_backup(tmp_.path(), backup);
  ASSERT_TRUE(aside) << aside.error();
  db_ = open_state();
  EXPECT_EQ(read_note(*db_), "first");
  write("UPDATE notes SET text = 'written to the restored file' WHERE id = 1");
  EXPECT_EQ(read_note(*db_), "written to the restored file");
}

TEST(ReaderPoolTest, ACatalogueWithoutAFileHasNoReaders) {
  DbState db{sql::Connection()};
  auto reader = db.read();
  ASSERT_FALSE(reader);
  EXPECT_EQ(reader.error(), "No catalogue file to read");
}

}  // namespace
}  // namespace loupewise
