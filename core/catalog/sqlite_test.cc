// The SQLite wrapper's transaction guard and row walk on a real database
// file.
#include "catalog/sqlite.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "testing/temp_dir_test_support.h"

namespace loupewise::sql {
namespace {

class SqliteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = open((tmp_.path() / "t.db").string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(opened) << opened.error();
    db_ = std::move(*opened);
    ASSERT_TRUE(exec(db_.get(), "CREATE TABLE t (v INTEGER NOT NULL)"));
  }

  void insert(int v) {
    Statement s(db_.get(), "INSERT INTO t (v) VALUES (?1)");
    ASSERT_TRUE(s.bind(1, v).run());
  }

  std::vector<std::int64_t> values() {
    Statement s(db_.get(), "SELECT v FROM t ORDER BY v");
    std::vector<std::int64_t> out;
    EXPECT_TRUE(for_each_row(s, [&](const Statement& row) { out.push_back(row.int64(0)); }));
    return out;
  }

  bool in_transaction() const { return sqlite3_get_autocommit(db_.get()) == 0; }

  testing::TempDir tmp_;
  Connection db_;
};

TEST_F(SqliteTest, TransactionKeepsItsWritesOnlyWhenCommitted) {
  {
    Transaction transaction(db_.get());
    ASSERT_TRUE(transaction.begun());
    insert(1);
    ASSERT_TRUE(transaction.commit());
  }
  EXPECT_EQ(values(), (std::vector<std::int64_t>{1}));

  // An early return: the guard goes out of scope without a commit.
  auto write_and_leave = [&] {
    Transaction transaction(db_.get());
    insert(2);
  };
  write_and_leave();
  EXPECT_FALSE(in_transaction());
  EXPECT_EQ(values(), (std::vector<std::int64_t>{1}));

  // An exception between the writes and the commit.
  EXPECT_THROW(
      {
        Transaction transaction(db_.get(), Transaction::Kind::Immediate);
        insert(3);
        throw std::runtime_error("interrupted");
      },
      std::runtime_error);
  EXPECT_FALSE(in_transaction());
  EXPECT_EQ(values(), (std::vector<std::int64_t>{1}));

  // The connection is usable afterwards: later statements are not swallowed
  // by a transaction left open.
  insert(4);
  EXPECT_EQ(values(), (std::vector<std::int64_t>{1, 4}));
}

TEST_F(SqliteTest, TransactionThatSqliteEndedIsNotEndedAgain) {
  ASSERT_TRUE(exec(db_.get(),
                   "CREATE TRIGGER refuse BEFORE INSERT ON t WHEN NEW.v = 9 "
                   "BEGIN SELECT RAISE(ROLLBACK, 'nine refused'); END;"));
  Transaction transaction(db_.get());
  insert(5);
  Statement nine(db_.get(), "INSERT INTO t (v) VALUES (9)");
  auto refused = nine.run();
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().find("nine refused"), std::string::npos);
  EXPECT_FALSE(transaction.open());
  // COMMIT has nothing to commit; the error is SQLite's and nothing is left open.
  EXPECT_FALSE(transaction.commit());
  EXPECT_FALSE(in_transaction());
  EXPECT_TRUE(values().empty());
}

TEST_F(SqliteTest, FailedCommitRollsBack) {
  ASSERT_TRUE(exec(db_.get(),
                   "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                   "CREATE TABLE child (parent_id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);"
                   "PRAGMA foreign_keys = ON"));
  {
    Transaction transaction(db_.get());
    insert(6);
    ASSERT_TRUE(exec(db_.get(), "INSERT INTO child (parent_id) VALUES (7)"));  // checked at COMMIT
    auto committed = transaction.commit();
    ASSERT_FALSE(committed);
    EXPECT_NE(committed.error().find("FOREIGN KEY"), std::string::npos) << committed.error();
    EXPECT_FALSE(in_transaction());
  }
  EXPECT_TRUE(values().empty());
}

TEST_F(SqliteTest, TransactionThatCannotBeginReportsWhy) {
  Transaction outer(db_.get());
  insert(8);
  {
    Transaction inner(db_.get());  // SQLite does not nest transactions
    ASSERT_FALSE(inner.begun());
    EXPECT_FALSE(inner.open());
    EXPECT_FALSE(inner.commit());
  }
  // The inner guard left the outer transaction alone.
  EXPECT_TRUE(outer.open());
  ASSERT_TRUE(outer.commit());
  EXPECT_EQ(values(), (std::vector<std::int64_t>{8}));
}

TEST_F(SqliteTest, RowWalkStopsAtTheFirstError) {
  for (int v : {1, 2, 3}) insert(v);
  struct Case {
    const char* name;
    std::int64_t fail_at;  // the value whose row the reader refuses; 0: none
    std::vector<std::int64_t> read;
    bool ok;
  };
  const Case cases[] = {
      {"every row", 0, {1, 2, 3}, true},
      {"refused in the middle", 2, {1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Statement s(db_.get(), "SELECT v FROM t ORDER BY v");
    std::vector<std::int64_t> read;
    auto walked = for_each_row(s, [&](const Statement& row) -> std::expected<void, std::string> {
      if (row.int64(0) == c.fail_at) return std::unexpected(std::string("refused"));
      read.push_back(row.int64(0));
      return {};
    });
    EXPECT_EQ(read, c.read);
    EXPECT_EQ(walked.has_value(), c.ok);
    if (!walked) EXPECT_EQ(walked.error(), "refused");
  }

  // A step that fails ends the walk with SQLite's text.
  Statement failing(db_.get(), "SELECT v, abs(-9223372036854775807 - v) FROM t ORDER BY v");
  std::vector<std::int64_t> read;
  auto walked = for_each_row(failing, [&](const Statement& row) { read.push_back(row.int64(0)); });
  ASSERT_FALSE(walked);
  EXPECT_NE(walked.error().find("integer overflow"), std::string::npos) << walked.error();
  EXPECT_TRUE(read.empty());
}

}  // namespace
}  // namespace loupewise::sql
