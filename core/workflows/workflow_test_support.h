#pragma once
// Test fixture of the file workflow tests: a started core on a fresh
// catalogue in a temporary folder, a place for files, and captured log lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assembly/startup.h"
#include "testing/fake_host_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise::testing {

class WorkflowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs a command through the dispatcher.
  Outcome invoke(std::string_view command, const Json& args);
  // Runs a command on another thread while this one holds the catalogue
  // lock; a command that waits for the lock fails the test instead of
  // answering.
  Outcome invoke_with_catalogue_locked(std::string_view command, const Json& args);
  // A folder for the test's files (created), below the temporary folder.
  std::filesystem::path dir(const std::string& relative);
  // Writes `bytes` to `path`, creating its parent folders.
  static void write_file(const std::filesystem::path& path, const std::string& bytes);
  static std::string read_file(const std::filesystem::path& path);
  // True when some captured log line contains `text`.
  bool logged(std::string_view text) const;

  TempDir tmp_;
  std::unique_ptr<FakeHost> host_;
  Core core_;
  std::vector<std::string> log_lines_;
};

}  // namespace loupewise::testing
