#include "preview/analysis_store.h"

#include <gtest/gtest.h>

#include <fstream>

#include "analysis/analysis_test_support.h"
#include "catalog/db_state.h"
#include "catalog/sqlite.h"
#include "preview/pipeline_test_support.h"

namespace loupewise::preview {
namespace {

using testing_support::CoreFixture;

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::vector<std::uint8_t> scene_jpeg(int cell) {
  return analysis::testing::encode_jpeg(
      analysis::testing::picture_of(320, 240, [cell](int x, int y) { return analysis::testing::checkerboard(x, y, cell); }));
}

class AnalysisStoreTest : public ::testing::Test {
 protected:
  sqlite3* db() { return guard_->get(); }
  void exec(const std::string& sql) { ASSERT_TRUE(sql::exec(db(), sql)) << sql; }
  std::vector<std::string> waiting() {
    auto jobs = assets_to_analyse(db(), 100);
    EXPECT_TRUE(jobs) << jobs.error();
    std::vector<std::string> ids;
    for (const auto& job : *jobs) ids.push_back(job.asset_id);
    return ids;
  }
  AnalysisOutcome outcome(const std::string& id, const std::string& modified) {
    return {{id, "", modified}, analysis::analyse_preview(scene_jpeg(8))};
  }

  void SetUp() override {
    // The fixture's worker would analyse behind the test's back: the test
    // holds the writer for its whole run, so the worker's stores wait.
    guard_.emplace(fixture_.core_->db->lock());
    exec("INSERT INTO library_folders (id, root_path, display_name) VALUES ('f', '/p', 'p')");
    for (const char* id : {"a", "b", "c"})
      exec(std::string("INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, extension, "
                       "media_type, file_size, modified_at, preview_status, preview_cache_path) VALUES ('") +
           id + "', 'f', '/p/" + id + ".jpg', '/p/" + id + ".jpg', '" + id + ".jpg', 'jpg', 'jpeg', 1, 't1', " +
           (std::string(id) == "c" ? "'pending', NULL)" : "'ready', '/p/x.jpg')"));
  }

  CoreFixture fixture_;
  std::optional<DbState::Guard> guard_;
};

TEST_F(AnalysisStoreTest, ReadyPreviewsWaitUntilAnalysedAndAgainWhenTheFileChanges) {
  EXPECT_EQ(waiting(), (std::vector<std::string>{"a", "b"}));
  auto stored = store_analyses(db(), {outcome("a", "t1"), outcome("gone", "t1"),
                                      {{"b", "", "t1"}, std::unexpected("Preview does not decode: x")}});
  ASSERT_TRUE(stored) << stored.error();
  EXPECT_EQ(*stored, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(waiting().empty());
  exec("UPDATE photo_assets SET modified_at = 't2' WHERE id = 'b'");
  EXPECT_EQ(waiting(), (std::vector<std::string>{"b"}));
}

TEST_F(AnalysisStoreTest, TheStoredAnalysisReadsBack) {
  ASSERT_TRUE(store_analyses(db(), {outcome("a", "t1"), {{"b", "", "t1"}, std::unexpected("Preview does not decode: x")}}));
  auto a = photo_analysis_json(db(), "a");
  ASSERT_TRUE(a) << a.error();
  const auto expected = *analysis::analyse_preview(scene_jpeg(8));
  EXPECT_EQ((*a)["error"], nullptr);
  EXPECT_EQ((*a)["hash"].get<std::string>().size(), 16u);
  EXPECT_EQ((*a)["sharpness"]["tiles"].size(), expected.sharpness.tiles.size());
  EXPECT_FLOAT_EQ((*a)["sharpness"]["tiles"][3].get<float>(), expected.sharpness.tiles[3]);
  EXPECT_EQ((*a)["sharpness"]["score"], 100);
  EXPECT_EQ((*a)["histogram"]["luma"].size(), 256u);
  EXPECT_EQ((*a)["histogram"]["green"][200].get<std::uint32_t>(), expected.exposure.green[200]);

  auto b = photo_analysis_json(db(), "b");
  ASSERT_TRUE(b);
  EXPECT_EQ((*b)["error"], "Preview does not decode: x");
  EXPECT_EQ((*b)["sharpness"], nullptr);
  EXPECT_EQ(*photo_analysis_json(db(), "c"), nullptr);
}

TEST_F(AnalysisStoreTest, WithAnAfPointTheBestTileIsTheOneUnderIt) {
  AnalysisOutcome focused = outcome("a", "t1");
  focused.result->sharpness = {2, 1, {10, 40}};
  focused.focus = analysis::FocusArea{0.1, 0.2, 0.3, 0.5};
  AnalysisOutcome sharper = outcome("b", "t1");
  sharper.result->sharpness = {2, 1, {10, 20}};
  ASSERT_TRUE(store_analyses(db(), {focused, sharper}));
  auto a = photo_analysis_json(db(), "a");
  ASSERT_TRUE(a);
  EXPECT_EQ((*a)["sharpness"]["best"], 10.0);
  EXPECT_EQ((*a)["sharpness"]["score"], 50);
  EXPECT_EQ((*a)["focusArea"], Json::parse(R"({"left":0.1,"top":0.2,"width":0.3,"height":0.5})"));
  EXPECT_EQ((*photo_analysis_json(db(), "b"))["focusArea"], nullptr);
}

TEST_F(AnalysisStoreTest, GroupsComeFromTheExifRecordsAndTheHashes) {
  exec("INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, extension, media_type, "
       "file_size, modified_at) VALUES ('d', 'f', '/p/d.jpg', '/p/d.jpg', 'd.jpg', 'jpg', 'jpeg', 1, 't1')");
  exec("INSERT INTO exif_metadata (asset_id, camera_make, camera_model, capture_time, exposure_compensation) VALUES "
       "('a', 'Canon', 'R5', '2026-05-01 10:00:00', '0'), ('b', 'Canon', 'R5', '2026-05-01 10:00:01', '0'), "
       "('c', 'Canon', 'R5', '2026-05-01 10:00:01', '0'), ('d', 'Canon', 'R5', NULL, '0')");
  auto sharp = analysis::analyse_preview(scene_jpeg(8));
  auto soft = sharp;
  for (float& t : soft->sharpness.tiles) t /= 4;
  ASSERT_TRUE(store_analyses(db(), {{{"a", "", "t1"}, soft}, {{"b", "", "t1"}, sharp}, {{"d", "", "t1"}, sharp}}));
  auto groups = folder_groups_json(db(), "f");
  ASSERT_TRUE(groups) << groups.error();
  // c has no hash yet, d no capture time: a burst of a and b, b the sharpest.
  ASSERT_EQ(groups->size(), 1u) << groups->dump();
  EXPECT_EQ((*groups)[0]["kind"], "burst");
  EXPECT_EQ((*groups)[0]["assetIds"], Json::parse(R"(["a","b"])"));
  EXPECT_EQ((*groups)[0]["sharpestId"], "b");
  EXPECT_EQ((*groups)[0]["scores"]["a"], 25);

  // The gap preference: unset reads as one second.
  EXPECT_EQ(stored_burst_gap(db()), 1.0);
  exec("INSERT INTO app_preferences (id, burst_gap_seconds) VALUES (1, 0.5)");
  EXPECT_EQ(stored_burst_gap(db()), 0.5);
  EXPECT_EQ(*folder_groups_json(db(), "f", {.gap_seconds = stored_burst_gap(db())}), Json::array());
}

TEST(CaptureSeconds, ReadsTheCatalogueAndExifForms) {
  const auto base = capture_seconds("2026-05-01 10:00:00");
  ASSERT_TRUE(base);
  EXPECT_EQ(*base, 1777629600.0);
  EXPECT_EQ(capture_seconds("2026:05:01 10:00:01"), *base + 1);
  EXPECT_DOUBLE_EQ(*capture_seconds("2026-05-01T10:00:00.25"), *base + 0.25);
  EXPECT_EQ(capture_seconds("2026-05-02 10:00:00"), *base + 86400);
  for (const char* bad : {"", "unknown", "2026-05-01", "2026-13-01 10:00:00", "2026-05-01 10-00-00", "2026-05:01 10:00:00"})
    EXPECT_FALSE(capture_seconds(bad)) << bad;
}

TEST(BackgroundAnalysis, ReadyPreviewsAreAnalysedAndAnnounced) {
  CoreFixture fixture;
  fixture.add_folder("f");
  write_file(fixture.photos() / "good.jpg", scene_jpeg(8));
  write_file(fixture.photos() / "broken.jpg", {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00});
  fixture.add_asset("f", "good", fixture.photos() / "good.jpg", "jpeg");
  fixture.add_asset("f", "broken", fixture.photos() / "broken.jpg", "jpeg");
  fixture.invoke("start_preview_processing", {{"folderId", "f"}});
  ASSERT_TRUE(fixture.wait_for("analysis://ready"));
  // Both may come in one batch or two.
  for (int i = 0; i < 100; ++i) {
    auto broken = fixture.invoke("get_photo_analysis", {{"assetId", "broken"}});
    if (!broken.value.is_null()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Outcome good = fixture.invoke("get_photo_analysis", {{"assetId", "good"}});
  ASSERT_TRUE(good.ok) << good.value.dump();
  EXPECT_EQ(good.value["error"], nullptr);
  EXPECT_EQ(good.value["sharpness"]["score"], 100);
  Outcome broken = fixture.invoke("get_photo_analysis", {{"assetId", "broken"}});
  ASSERT_FALSE(broken.value.is_null());
  EXPECT_TRUE(broken.value["error"].get<std::string>().starts_with("Preview does not decode: ")) << broken.value.dump();
  Outcome groups = fixture.invoke("get_folder_groups", {{"folderId", "f"}});
  ASSERT_TRUE(groups.ok);
  EXPECT_EQ(groups.value, Json::array());
}

}  // namespace
}  // namespace loupewise::preview
