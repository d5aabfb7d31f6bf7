#pragma once
// A started core on a real catalogue in a temporary app data directory,
// driven through the dispatcher, with every log line captured.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/logging.h"
#include "assembly/startup.h"
#include "catalog/db_state.h"
#include "testing/fake_host_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise::testing {

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::init(nullptr, [this](std::string_view line) { lines_.emplace_back(line); });
    auto started = start_core(host_);
    ASSERT_TRUE(started) << started.error();
    core_ = std::move(*started);
    lines_.clear();
  }
  void TearDown() override { log::init(stderr); }

  Outcome invoke(std::string_view command, Json args = Json::object()) {
    return core_.dispatcher->invoke(command, args);
  }

  // Runs SQL on the catalogue directly, failing the test on an error.
  void exec_sql(std::string_view sql) {
    auto guard = core_.db->lock();
    auto ok = sql::exec(guard.get(), sql);
    ASSERT_TRUE(ok) << ok.error();
  }

  // Makes every insert into `table` fail with `message` (only the rows
  // matching the SQL condition `when`, if given) until allow_inserts().
  void refuse_inserts(const std::string& table, const std::string& message, const std::string& when = "") {
    exec_sql("CREATE TRIGGER refuse_" + table + " BEFORE INSERT ON " + table + (when.empty() ? "" : " WHEN " + when) +
             " BEGIN SELECT RAISE(ABORT, '" + message + "'); END");
  }
  void allow_inserts(const std::string& table) { exec_sql("DROP TRIGGER refuse_" + table); }

  // The first column of the first row of a query, as text ("" for no row).
  std::string query_text(std::string_view sql) {
    auto guard = core_.db->lock();
    sql::Statement q(guard.get(), sql);
    auto row = q.step();
    if (!row || !*row) return "";
    return q.is_null(0) ? "NULL" : q.text(0);
  }

  // True when a captured log line contains `text`.
  bool logged(std::string_view text) const {
    for (const auto& line : lines_)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  const std::filesystem::path& app_dir() const { return tmp_.path(); }

  TempDir tmp_;
  FakeHost host_{tmp_.path()};
  Core core_;
  std::vector<std::string> lines_;
};

}  // namespace loupewise::testing
