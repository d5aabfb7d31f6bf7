// The real back end killed with SIGKILL while it writes sidecars: after a
// restart every sidecar agrees with the catalogue, no write is left owed and
// no temporary sidecar is left in the photo folder.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <thread>

#include "catalog/sqlite.h"
#include "sidecars/sidecar_files.h"
#include "testing/headless_process_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;
constexpr int kPhotos = 1500;
constexpr const char* kRatings[] = {"keep", "reject", "maybe"};

std::string name_of(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "DSC_%04d.NEF", i);
  return name;
}

// Names in the folder that end as `suffix` does.
int count_ending(const fs::path& dir, std::string_view suffix) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().ends_with(suffix);
  return n;
}

std::int64_t count_in(const fs::path& db_file, const char* sql) {
  auto db = sql::open(db_file.string(), SQLITE_OPEN_READONLY);
  if (!db) return -1;
  sql::Statement q(db->get(), sql);
  return q.step().value_or(false) ? q.int64(0) : -1;
}

// How many photos' sidecars give the rating `expected` holds for them.
int agreeing(const fs::path& card, const std::map<std::string, RatingTag>& expected) {
  auto index = sidecars::index_folder(card);
  if (!index) return 0;
  const XmpSidecarPrefs prefs{.enabled = true};
  int n = 0;
  for (const auto& [name, tag] : expected) {
    auto read = sidecars::read_rating(card / name, MediaType::Raw, prefs, *index);
    n += read && read->flag == tag;
  }
  return n;
}

TEST(SidecarCrash, AKillDuringSidecarWritingIsCaughtUpAtTheNextStart) {
  testing::TempDir tmp;
  const fs::path data = tmp.path() / "app";
  const fs::path card = tmp.path() / "card";
  const fs::path db_file = data / "loupewise" / "loupewise.db";
  fs::create_directories(card);
  for (int i = 0; i < kPhotos; ++i) std::ofstream(card / name_of(i)) << "raw bytes";

  std::map<std::string, RatingTag> expected;
  {
    testing::HeadlessProcess app(LOUPEWISE_HEADLESS_BIN, data);
    app.pick(card);
    Json folder = app.request("select_library_folder");
    ASSERT_TRUE(folder.contains("ok")) << folder;
    const std::string folder_id = folder["ok"]["id"];
    ASSERT_TRUE(app.request("start_folder_scan", {{"folderId", folder_id}}).contains("ok"));
    Json preferences = app.request("load_preferences")["ok"];
    preferences["xmp_sidecars"]["enabled"] = true;
    ASSERT_TRUE(app.request("save_preferences", {{"preferences", preferences}}).contains("ok"));

    Json window = app.request("get_assets_window",
                              {{"folderId", folder_id}, {"filter", "all"}, {"offset", 0}, {"limit", kPhotos}});
    Json pairs = Json::array();
    int i = 0;
    for (const Json& asset : window["ok"]) {
      const char* rating = kRatings[i++ % 3];
      pairs.push_back(Json::array({asset["id"], rating}));
      expected[asset["fileName"]] = *parse_rating_tag(rating);
    }
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kPhotos));
    ASSERT_TRUE(app.request("set_asset_ratings_batch", {{"ratings", pairs}}).contains("ok"));

    // Killed as soon as the writer has begun.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (count_ending(card, ".xmp") == 0 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    app.kill();
  }
  const int written_before = count_ending(card, ".xmp");
  RecordProperty("sidecars_written_before_the_kill", written_before);
  // Every rating is in its sidecar or still owed one.
  EXPECT_GE(count_in(db_file, "SELECT COUNT(*) FROM sidecar_pending") + agreeing(card, expected), kPhotos);
  // What a kill between a temporary sidecar's write and its rename leaves.
  std::ofstream(card / ".DSC_0001.xmp.0123456789abcdef.tmp") << "<x:xmpmeta";

  {
    testing::HeadlessProcess app(LOUPEWISE_HEADLESS_BIN, data);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (agreeing(card, expected) < kPhotos && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(app.finish(), 0);
  }
  EXPECT_EQ(agreeing(card, expected), kPhotos);
  EXPECT_EQ(count_in(db_file, "SELECT COUNT(*) FROM sidecar_pending"), 0);
  EXPECT_EQ(count_ending(card, ".tmp"), 0);
  auto db = sql::open(db_file.string(), SQLITE_OPEN_READONLY);
  ASSERT_TRUE(db);
  sql::Statement check(db->get(), "PRAGMA integrity_check");
  ASSERT_TRUE(check.step().value());
  EXPECT_EQ(check.text(0), "ok");
}

}  // namespace
}  // namespace loupewise
