// The sharpness order and the "possibly blurry" refinement of the folder
// queries, on a scanned folder whose analysis rows are written directly.
#include "library/asset_filter.h"

#include "library/library_test_support.h"

namespace loupewise {
namespace {

using testing::jpeg_bytes;
using testing::write_file;
using Names = std::vector<std::string>;

// Sharpness by file name; a photo missing here is not analysed yet, a
// negative value stands for a preview that did not decode. Against the
// sharpest (b, 100) the scores are: a 50, d 50, g 35 (34.5 rounds up),
// f 34, h 0.
const std::vector<std::pair<std::string, double>> kSharpness = {
    {"a.jpg", 50}, {"b.jpg", 100}, {"d.jpg", 50}, {"e.jpg", -1}, {"f.jpg", 34.4}, {"g.jpg", 34.5}, {"h.jpg", 0}};

class SharpnessOrderTest : public testing::LibraryTest {
 protected:
  void SetUp() override {
    auto dir = make_dir("burst");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg", "g.jpg", "h.jpg"})
      write_file(dir / name, jpeg_bytes());
    folder_id_ = scan_folder(dir);
    for (const auto& [name, sharpness] : kSharpness) store_analysis(name, sharpness);
  }

  void store_analysis(const std::string& name, double sharpness) {
    const std::string id = scalar("SELECT id FROM photo_assets WHERE file_name = ?1", {name});
    exec("INSERT OR REPLACE INTO photo_analysis (asset_id, source_modified_at, error, sharpness_best) "
         "SELECT id, modified_at, " + std::string(sharpness < 0 ? "'not a JPEG', NULL" : "NULL, " + std::to_string(sharpness)) +
         " FROM photo_assets WHERE id = '" + id + "'");
  }

  Names names(const Json& refine, const std::string& filter = "all") {
    Json args{{"folderId", folder_id_}, {"filter", filter}, {"offset", 0}, {"limit", 100}};
    for (const auto& [key, value] : refine.items()) args[key] = value;
    Names out;
    for (const Json& a : ok("get_assets_window", args)) out.push_back(a["fileName"]);
    return out;
  }

  std::int64_t blurry_count() {
    return ok("get_rating_counts", {{"folderId", folder_id_}, {"possiblyBlurry", true}})["all"].get<std::int64_t>();
  }

  std::string folder_id_;
};

TEST_F(SharpnessOrderTest, SharpestFirstTiesByNameUnanalysedLastByName) {
  ok("set_folder_sort_order", {{"folderId", folder_id_}, {"sortOrder", "sharpness"}});
  EXPECT_EQ(folder(folder_id_)["sortOrder"], "sharpness");
  EXPECT_EQ(names({}), (Names{"b.jpg", "a.jpg", "d.jpg", "g.jpg", "f.jpg", "h.jpg", "c.jpg", "e.jpg"}));
  // A window of the order continues where the one before ended.
  Json second = ok("get_assets_window", {{"folderId", folder_id_}, {"filter", "all"}, {"offset", 6}, {"limit", 1}});
  EXPECT_EQ(second[0]["fileName"], "c.jpg");
  // Analysis that arrives moves the photo into its place at the next read.
  store_analysis("c.jpg", 75);
  EXPECT_EQ(names({}).front(), "b.jpg");
  EXPECT_EQ(names({})[1], "c.jpg");
  // The other orders stay as they were.
  ok("set_folder_sort_order", {{"folderId", folder_id_}, {"sortOrder", "file_name"}});
  EXPECT_EQ(names({}).front(), "a.jpg");
}

TEST_F(SharpnessOrderTest, PossiblyBlurryHoldsAnalysedPhotosBelowTheThreshold) {
  struct Case {
    std::optional<int> blurry_below;  // unset: the default, 35
    Names names;
  };
  const std::vector<Case> cases = {
      {std::nullopt, {"f.jpg", "h.jpg"}},  // 35 itself is not below 35
      {35, {"f.jpg", "h.jpg"}},
      {36, {"f.jpg", "g.jpg", "h.jpg"}},
      {1, {"h.jpg"}},
      {51, {"a.jpg", "d.jpg", "f.jpg", "g.jpg", "h.jpg"}},
      {99, {"a.jpg", "d.jpg", "f.jpg", "g.jpg", "h.jpg"}},  // the sharpest (100) never is
  };
  for (const Case& c : cases) {
    exec("INSERT INTO app_preferences (id) VALUES (1) ON CONFLICT(id) DO NOTHING");
    exec("UPDATE app_preferences SET blurry_below = " + (c.blurry_below ? std::to_string(*c.blurry_below) : "NULL"));
    EXPECT_EQ(names({{"possiblyBlurry", true}}), c.names) << c.blurry_below.value_or(0);
    EXPECT_EQ(blurry_count(), static_cast<std::int64_t>(c.names.size())) << c.blurry_below.value_or(0);
  }
  EXPECT_EQ(names({{"possiblyBlurry", false}}).size(), 8u);
  EXPECT_EQ(names({{"possiblyBlurry", nullptr}}).size(), 8u);
}

TEST_F(SharpnessOrderTest, BlurryNarrowsTheFlagFilterAndStarsAndTheirCounts) {
  const auto id = [&](const char* name) { return scalar("SELECT id FROM photo_assets WHERE file_name = ?1", {name}); };
  ok("set_asset_ratings_batch", {{"ratings", testing::rating_pairs({{id("f.jpg"), "reject"}, {id("a.jpg"), "reject"}})}});
  ok("set_asset_stars_batch", {{"stars", Json::array({Json::array({id("h.jpg"), 2})})}});
  ok("set_folder_sort_order", {{"folderId", folder_id_}, {"sortOrder", "sharpness"}});
  EXPECT_EQ(names({{"possiblyBlurry", true}}), (Names{"f.jpg", "h.jpg"}));  // sharpest first
  EXPECT_EQ(names({{"possiblyBlurry", true}}, "reject"), (Names{"f.jpg"}));
  EXPECT_EQ(names({{"possiblyBlurry", true}, {"starsAtLeast", 1}}), (Names{"h.jpg"}));
  EXPECT_EQ(ok("get_rating_counts", {{"folderId", folder_id_}, {"possiblyBlurry", true}}),
            (Json{{"all", 2}, {"none", 1}, {"keep", 0}, {"maybe", 0}, {"reject", 1}, {"pairs", 0}}));
}

TEST_F(SharpnessOrderTest, AFolderWithNoSharpnessAtAllIsAllBlurry) {
  for (const auto& [name, _] : kSharpness)
    if (name != "e.jpg") store_analysis(name, 0);
  EXPECT_EQ(names({{"possiblyBlurry", true}}), (Names{"a.jpg", "b.jpg", "d.jpg", "f.jpg", "g.jpg", "h.jpg"}));
}

TEST_F(SharpnessOrderTest, OtherFoldersSharpnessDoesNotScoreThisOne) {
  // A much sharper photo elsewhere leaves this folder's scores alone.
  auto other = make_dir("other");
  write_file(other / "z.jpg", jpeg_bytes());
  scan_folder(other);
  store_analysis("z.jpg", 10000);
  EXPECT_EQ(names({{"possiblyBlurry", true}}), (Names{"f.jpg", "h.jpg"}));
}

TEST_F(SharpnessOrderTest, BadArgumentsAreRefused) {
  EXPECT_EQ(error("get_assets_window", {{"folderId", folder_id_}, {"filter", "all"}, {"offset", 0}, {"limit", 9},
                                        {"possiblyBlurry", "yes"}}),
            "Invalid filter: possiblyBlurry is true or false");
  EXPECT_EQ(error("get_rating_counts", {{"folderId", folder_id_}, {"possiblyBlurry", 1}}),
            "Invalid filter: possiblyBlurry is true or false");
  EXPECT_EQ(error("set_folder_sort_order", {{"folderId", folder_id_}, {"sortOrder", "Sharpness"}}),
            "Unknown sort order: Sharpness");
}

}  // namespace
}  // namespace loupewise
