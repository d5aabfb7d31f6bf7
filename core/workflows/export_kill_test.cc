// A keep export killed with SIGKILL in the middle of its copies, through
// the real headless program: no final name holds a partial file, and the
// next export into the folder removes the unfinished copies and writes them
// whole.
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

std::vector<std::string> asset_ids(const fs::path& data_dir) {
  std::vector<std::string> ids;
  auto db = sql::open((data_dir / "loupewise" / "loupewise.db").string(), SQLITE_OPEN_READONLY);
  if (!db) return ids;
  sql::Statement q(db->get(), "SELECT id FROM photo_assets");
  while (q.step().value_or(false)) ids.push_back(q.text(0));
  return ids;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr int kPhotos = 8;

std::string photo_name(int i) { return "DSC_000" + std::to_string(i) + ".NEF"; }

// Every file under a final name holds the whole of its source.
void expect_only_whole_copies(const fs::path& photos, const fs::path& target) {
  for (const std::string& name : names_in(target))
    if (!name.starts_with(".")) EXPECT_TRUE(read_file(target / name) == read_file(photos / name)) << name;
}

// Killed while the copies are written side by side, or once the first of
// them has its final name: no final name holds less than its whole file,
// and the next export removes what the kill left and completes the rest.
TEST(ExportKill, AnExportKilledAtAnyStageLeavesNoWrongFileAndTheNextExportCompletesIt) {
  struct Case {
    const char* when;
    bool (*reached)(const fs::path& target);
  };
  const Case cases[] = {
      {"while the copies are written", has_unfinished_copy},
      {"once the first is in place",
       [](const fs::path& target) {
         return std::ranges::any_of(names_in(target), [](const std::string& n) { return !n.starts_with("."); });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    testing::TempDir tmp;
    const fs::path data_dir = tmp.path() / "app", photos = tmp.path() / "card", target = tmp.path() / "delivery";
    fs::create_directories(photos);
    for (int i = 0; i < kPhotos; ++i) {
      // Large enough that the copies and their flush take a while: the kill lands in them.
      std::ofstream out(photos / photo_name(i), std::ios::binary);
      std::string block(1 << 20, static_cast<char>('a' + i));
      for (int mb = 0; mb < 8; ++mb) out << block;
    }
    testing::HeadlessProcess first(LOUPEWISE_HEADLESS_BIN, data_dir);
    first.pick(photos);
    Json folder = first.request("select_library_folder");
    ASSERT_TRUE(folder.contains("ok")) << folder.dump();
    const std::string folder_id = folder["ok"]["id"];
    first.request("start_folder_scan", {{"folderId", folder_id}});
    ASSERT_TRUE(first.wait_for("scan://completed"));
    Json ratings = Json::array();
    for (const std::string& id : asset_ids(data_dir)) ratings.push_back(Json::array({id, "keep"}));
    ASSERT_EQ(ratings.size(), static_cast<std::size_t>(kPhotos));
    ASSERT_TRUE(first.request("set_asset_ratings_batch", {{"ratings", ratings}}).contains("ok"));

    auto exporting = std::async(std::launch::async, [&] {
      return first.request("export_keep_photos", {{"folderId", folder_id}, {"targetDir", target.string()}});
    });
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!c.reached(target) && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    ASSERT_TRUE(c.reached(target)) << "the export never got there";
    first.kill();
    exporting.wait();
    expect_only_whole_copies(photos, target);

    // Again, on the next start.
    testing::HeadlessProcess second(LOUPEWISE_HEADLESS_BIN, data_dir);
    Json again = second.request("export_keep_photos", {{"folderId", folder_id}, {"targetDir", target.string()}});
    ASSERT_TRUE(again.contains("ok")) << again.dump();
    EXPECT_EQ(second.finish(), 0);
    std::vector<std::string> all;
    for (int i = 0; i < kPhotos; ++i) all.push_back(photo_name(i));
    EXPECT_EQ(names_in(target), all);
    expect_only_whole_copies(photos, target);
  }
}

}  // namespace
}  // namespace loupewise
