// A keep export killed with SIGKILL in the middle of a copy, through the
// real headless program: no file stands under the final name, and the next
// export into the folder removes the unfinished copy and writes it whole.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

#include "catalog/sqlite.h"
#include "testing/headless_process_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    names.push_back(it->path().filename().string());
  std::ranges::sort(names);
  return names;
}

bool has_unfinished_copy(const fs::path& dir) {
  return std::ranges::any_of(names_in(dir), [](const std::string& n) { return n.starts_with(".loupewise-copy-"); });
}

std::string only_asset_id(const fs::path& data_dir) {
  auto db = sql::open((data_dir / "loupewise" / "loupewise.db").string(), SQLITE_OPEN_READONLY);
  if (!db) return {};
  sql::Statement q(db->get(), "SELECT id FROM photo_assets");
  return q.step().value_or(false) ? q.text(0) : std::string();
}

TEST(ExportKill, AnExportKilledDuringACopyLeavesNothingUnderTheNameAndTheNextExportCleansUp) {
  testing::TempDir tmp;
  const fs::path data_dir = tmp.path() / "app", photos = tmp.path() / "card", target = tmp.path() / "delivery";
  fs::create_directories(photos);
  {
    // Large enough that its copy and flush take a while: the kill lands in it.
    std::ofstream out(photos / "DSC_0001.NEF", std::ios::binary);
    std::string block(1 << 20, 'r');
    for (int i = 0; i < 192; ++i) out << block;
  }
  std::string asset;
  {
    testing::HeadlessProcess first(LOUPEWISE_HEADLESS_BIN, data_dir);
    first.pick(photos);
    Json folder = first.request("select_library_folder");
    ASSERT_TRUE(folder.contains("ok")) << folder.dump();
    const std::string folder_id = folder["ok"]["id"];
    first.request("start_folder_scan", {{"folderId", folder_id}});
    ASSERT_TRUE(first.wait_for("scan://completed"));
    asset = only_asset_id(data_dir);
    ASSERT_TRUE(first.request("set_asset_rating", {{"assetId", asset}, {"ratingTag", "keep"}}).contains("ok"));

    auto exporting = std::async(std::launch::async, [&] {
      return first.request("export_keep_photos", {{"folderId", folder_id}, {"targetDir", target.string()}});
    });
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!has_unfinished_copy(target) && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_TRUE(has_unfinished_copy(target)) << "the copy never started";
    first.kill();
    exporting.wait();
    EXPECT_FALSE(fs::exists(target / "DSC_0001.NEF"));
    EXPECT_TRUE(has_unfinished_copy(target));  // what a kill leaves

    // Again, on the next start.
    testing::HeadlessProcess second(LOUPEWISE_HEADLESS_BIN, data_dir);
    Json again = second.request("export_keep_photos", {{"folderId", folder_id}, {"targetDir", target.string()}});
    ASSERT_EQ(again["ok"], 1) << again.dump();
    EXPECT_EQ(second.finish(), 0);
  }
  EXPECT_EQ(names_in(target), std::vector<std::string>{"DSC_0001.NEF"});
  EXPECT_EQ(fs::file_size(target / "DSC_0001.NEF"), fs::file_size(photos / "DSC_0001.NEF"));
}

}  // namespace
}  // namespace loupewise
