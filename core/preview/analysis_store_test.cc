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

TEST_F(AnalysisStoreTest, GroupsComeFromTheCaptureTimesAndTheHashes) {
  exec("INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, extension, media_type, "
       "file_size, modified_at) VALUES ('d', 'f', '/p/d.jpg', '/p/d.jpg', 'd.jpg', 'jpg', 'jpeg', 1, 't1')");
  exec("UPDATE photo_assets SET camera_body = 'Canon EOS R5', capture_time_source = 'exif', capture_time = CASE id "
       "WHEN 'a' THEN '2026-05-01T10:00:00' WHEN 'd' THEN NULL ELSE '2026-05-01T10:00:01' END");
  exec("INSERT INTO exif_metadata (asset_id, exposure_compensation) VALUES ('a', '0'), ('b', '0'), ('c', '0'), ('d', '0')");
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

// One file of a grouping case: file name (its id too), camera body, capture
// time and where the time came from.
struct Shot {
  std::string name;
  const char* body;
  const char* time;
  const char* source = "exif";
};

// A folder of `shots`, all with one hash, and a clock shift for
// `shifted_body` when given.
class StoredGroupingTest : public AnalysisStoreTest {
 protected:
  void add_folder(const std::string& folder, const std::vector<Shot>& shots, const char* shifted_body = nullptr,
                  int shift = 0) {
    auto text = [](const char* value) { return value ? "'" + std::string(value) + "'" : std::string("NULL"); };
    exec("INSERT INTO library_folders (id, root_path, display_name) VALUES ('" + folder + "', '/" + folder + "', 'g')");
    for (const Shot& shot : shots) {
      const std::string id = folder + "/" + shot.name;
      exec("INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, extension, media_type, "
           "file_size, modified_at, camera_body, capture_time, capture_time_source) VALUES ('" + id + "', '" + folder +
           "', '/" + id + "', '/" + id + "', '" + shot.name + "', 'jpg', 'jpeg', 1, 't1', " + text(shot.body) + ", " +
           text(shot.time) + ", " + text(shot.source) + ")");
      exec("INSERT INTO photo_analysis (asset_id, source_modified_at, difference_hash) VALUES ('" + id + "', 't1', 4242)");
    }
    if (shifted_body)
      exec("INSERT INTO camera_clock_shifts (folder_id, camera_body, shift_seconds) VALUES ('" + folder + "', '" +
           shifted_body + "', " + std::to_string(shift) + ")");
  }

  // The folder's groups as text: "burst(a b) bracket(c d e)", by file name.
  std::string groups_of(const std::string& folder) {
    auto groups = folder_groups_json(db(), folder);
    EXPECT_TRUE(groups) << groups.error();
    std::string out;
    for (const Json& g : *groups) {
      out += (out.empty() ? "" : " ") + g["kind"].get<std::string>() + "(";
      for (std::size_t i = 0; i < g["assetIds"].size(); ++i)
        out += (i ? " " : "") + g["assetIds"][i].get<std::string>().substr(folder.size() + 1);
      out += ")";
    }
    return out;
  }
};

constexpr const char* kCanon = "Canon EOS R5 #1";
constexpr const char* kNikon = "NIKON Z 8";

TEST_F(StoredGroupingTest, BurstsFollowTheStoredTimeAndBody) {
  struct Case {
    const char* name;
    std::vector<Shot> shots;
    std::string groups;
  };
  const Case cases[] = {
      {"sub-second steps within the gap join",
       {{"a.jpg", kCanon, "2026-05-01T10:00:00.10"}, {"b.jpg", kCanon, "2026-05-01T10:00:00.35"},
        {"c.jpg", kCanon, "2026-05-01T10:00:01.30"}},
       "burst(a.jpg b.jpg c.jpg)"},
      {"a step of 1.05 s within one second's stamp splits",
       {{"a.jpg", kCanon, "2026-05-01T10:00:00.10"}, {"b.jpg", kCanon, "2026-05-01T10:00:01.15"},
        {"c.jpg", kCanon, "2026-05-01T10:00:01.40"}},
       "burst(b.jpg c.jpg)"},
      {"exactly the gap, in milliseconds, joins",
       {{"a.jpg", kCanon, "2026-05-01T10:00:00.123"}, {"b.jpg", kCanon, "2026-05-01T10:00:01.123"}},
       "burst(a.jpg b.jpg)"},
      {"offsets count",
       {{"a.jpg", kCanon, "2026-05-01T12:00:00.5+02:00"}, {"b.jpg", kCanon, "2026-05-01T10:00:01+00:00"}},
       "burst(a.jpg b.jpg)"},
      {"two bodies interleaved: a burst each",
       {{"a1.jpg", kCanon, "2026-05-01T10:00:00.0"}, {"b1.jpg", kNikon, "2026-05-01T10:00:00.2"},
        {"a2.jpg", kCanon, "2026-05-01T10:00:00.4"}, {"b2.jpg", kNikon, "2026-05-01T10:00:00.6"},
        {"a3.jpg", kCanon, "2026-05-01T10:00:00.8"}},
       "burst(a1.jpg a2.jpg a3.jpg) burst(b1.jpg b2.jpg)"},
      {"one frame each of two bodies is no burst",
       {{"a.jpg", kCanon, "2026-05-01T10:00:00.0"}, {"b.jpg", kNikon, "2026-05-01T10:00:00.2"}}, ""},
      {"times from the file's modification are never grouped",
       {{"a.jpg", kCanon, "2026-05-01T10:00:00.0", "file_modified"},
        {"b.jpg", kCanon, "2026-05-01T10:00:00.2", "file_modified"}},
       ""},
      {"a file-time photo between exif frames does not break their burst",
       {{"a.jpg", kCanon, "2026-05-01T10:00:00.0"}, {"b.jpg", kCanon, "2026-05-01T10:00:00.2", "file_modified"},
        {"c.jpg", kCanon, "2026-05-01T10:00:00.4"}},
       "burst(a.jpg c.jpg)"},
      {"no body recorded: one unnamed body",
       {{"a.jpg", nullptr, "2026-05-01T10:00:00.0"}, {"b.jpg", nullptr, "2026-05-01T10:00:00.3"}},
       "burst(a.jpg b.jpg)"},
      {"no capture time: never grouped", {{"a.jpg", kCanon, nullptr, nullptr}, {"b.jpg", kCanon, nullptr, nullptr}}, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string folder = "g" + std::to_string(n++);
    add_folder(folder, c.shots);
    EXPECT_EQ(groups_of(folder), c.groups) << c.name;
  }
}

TEST_F(StoredGroupingTest, ACandidateIsOnItsBodysShiftedClock) {
  // The Canon's clock an hour behind: its frames move, the Nikon's stay.
  add_folder("g",
             {{"a.jpg", kCanon, "2026-05-01T10:00:00.25"}, {"b.jpg", kNikon, "2026-05-01T11:00:00.5"},
              {"c.jpg", kCanon, "2026-05-01T10:00:00.75"}, {"d.jpg", kCanon, "2026-05-01T10:00:01", "file_modified"}},
             kCanon, 3600);
  auto candidates = group_candidates(db(), "g");
  ASSERT_TRUE(candidates) << candidates.error();
  const double ten = 1777629600.0;  // 2026-05-01 10:00:00
  std::vector<std::pair<std::string, std::optional<double>>> seen;
  for (const auto& c : *candidates) seen.emplace_back(c.asset_id, c.capture_seconds);
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::optional<double>>>{
                      {"g/a.jpg", ten + 3600.25}, {"g/c.jpg", ten + 3600.75}, {"g/b.jpg", ten + 3600.5},
                      {"g/d.jpg", std::nullopt}}));
  EXPECT_EQ((*candidates)[0].body, kCanon);
  EXPECT_EQ(groups_of("g"), "burst(a.jpg c.jpg)");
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
