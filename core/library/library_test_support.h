#pragma once
// Test fixture for the library and workflow commands: a started core on a
// catalogue file in a temporary folder, a host that records events, and
// helpers to write photo folders and read the catalogue.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assembly/startup.h"
#include "testing/fake_host_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise::testing {

// A FakeHost that also hands every event to a hook, so a test can act in
// the middle of a command (cancel a scan once it has started, delete files
// after the first progress event).
class HookedHost : public FakeHost {
 public:
  using FakeHost::FakeHost;
  void emit(const std::string& event, const Json& payload) override;

  std::function<void(const std::string& event, const Json& payload)> on_event;
};

class LibraryTest : public ::testing::Test {
 protected:
  LibraryTest();
  ~LibraryTest() override;

  // Runs a command through the dispatcher.
  Outcome invoke(std::string_view name, const Json& args = Json::object());
  // Runs a command that must succeed and returns its value.
  Json ok(std::string_view name, const Json& args = Json::object());
  // Runs a command that must fail and returns its error text.
  std::string error(std::string_view name, const Json& args = Json::object());

  // A new, empty folder under the test's temporary folder.
  std::filesystem::path make_dir(const std::string& name);
  // Imports `dir` as a library folder through the picker; returns its id.
  std::string import_folder(const std::filesystem::path& dir);
  // Imports and scans `dir`; returns the folder id.
  std::string scan_folder(const std::filesystem::path& dir);
  // The folder's assets, all of them, sorted by file name.
  Json assets(const std::string& folder_id);
  // The folder's row as list_folders returns it.
  Json folder(const std::string& folder_id);

  // Runs SQL on the catalogue (under its lock).
  void exec(const std::string& sql);
  // The first column of the first row of `sql` bound with `params` as text.
  std::string scalar(const std::string& sql, const std::vector<std::string>& params = {});

  // Events sent so far with that name.
  std::vector<Json> events(const std::string& name) const;
  // True when a log line contains `text`.
  bool logged(std::string_view text) const;

  TempDir tmp_;
  HookedHost host_;
  Core core_;
  std::vector<std::string> log_lines_;
};

// File contents of the three kinds the scan accepts; `size` pads them.
std::string jpeg_bytes(std::size_t size = 16);
std::string png_bytes(std::size_t size = 16);
// The `ratings` argument of set_asset_ratings_batch: an array of
// [asset id, rating] arrays.
Json rating_pairs(const std::vector<std::pair<std::string, std::string>>& pairs);
// Writes `bytes` to `path`, replacing the file.
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace loupewise::testing
