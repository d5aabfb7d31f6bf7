#pragma once
// A started core on a temporary folder with a recording host, and helpers
// to put folders and assets into its catalogue and read them back.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "assembly/startup.h"
#include "testing/fake_host_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise::preview::testing_support {

struct AssetRow {
  std::string status;
  std::optional<std::string> thumbnail;
  std::optional<std::string> preview;
  std::optional<std::string> detail;
  std::optional<std::string> error;
};

using ExifRow = std::vector<std::pair<std::string, std::optional<std::string>>>;

class CoreFixture {
 public:
  CoreFixture() : CoreFixture(std::filesystem::path()) {}
  // A core whose app data directory is `app_dir` (a folder of its own when
  // empty), for a data folder on a disk the test prepared.
  explicit CoreFixture(const std::filesystem::path& app_dir);
  ~CoreFixture();

  void add_folder(const std::string& id);
  void add_asset(const std::string& folder, const std::string& id, const std::filesystem::path& path,
                 const std::string& media_type);
  void set_asset(const std::string& id, const std::string& status, const std::optional<std::string>& thumbnail,
                 const std::optional<std::string>& preview);
  AssetRow asset(const std::string& id);
  // The exif_metadata row as column name → value (null columns absent);
  // nothing when there is no row.
  std::optional<ExifRow> exif_row(const std::string& id);

  Outcome invoke(const std::string& command, const Json& args = Json::object());
  // Events recorded so far with this name.
  std::vector<Json> events(const std::string& name) const;
  std::vector<std::string> event_names() const;
  // Waits until `count` events with `name` were recorded.
  bool wait_for(const std::string& name, std::size_t count = 1,
                std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  bool logged(std::string_view text) const;

  std::filesystem::path photos() const { return tmp_.path() / "photos"; }
  std::filesystem::path cache() const { return tmp_.path() / "app" / "loupewise" / "cache"; }

  testing::TempDir tmp_;
  testing::FakeHost host_;
  std::vector<std::string> lines_;
  mutable std::mutex lines_mutex_;
  std::optional<Core> core_;
};

}  // namespace loupewise::preview::testing_support
