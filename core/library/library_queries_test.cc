// Library queries through the dispatcher on a scanned folder.
#include "library/library_queries.h"

#include <chrono>
#include <future>

#include "catalog/db_state.h"
#include "library/library_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;
using testing::jpeg_bytes;
using testing::write_file;

// A scanned folder of six files rated 3 keep, 2 none and 1 reject, in
// file-name order a..f.
class LibraryQueriesTest : public testing::LibraryTest {
 protected:
  void SetUp() override {
    dir_ = make_dir("rated");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"})
      write_file(dir_ / name, jpeg_bytes());
    folder_id_ = scan_folder(dir_);
    Json all = assets(folder_id_);
    ASSERT_EQ(all.size(), 6u);
    for (const Json& a : all) ids_.push_back(a["id"]);
    ok("set_asset_ratings_batch",
       {{"ratings",
         testing::rating_pairs({{ids_[0], "keep"}, {ids_[2], "keep"}, {ids_[4], "keep"}, {ids_[5], "reject"}})}});
  }

  std::vector<std::string> window_names(const std::string& filter, int offset = 0, int limit = 10000) {
    Json rows =
        ok("get_assets_window", {{"folderId", folder_id_}, {"filter", filter}, {"offset", offset}, {"limit", limit}});
    std::vector<std::string> names;
    for (const Json& a : rows) names.push_back(a["fileName"]);
    return names;
  }

  fs::path dir_;
  std::string folder_id_;
  std::vector<std::string> ids_;
};

using Names = std::vector<std::string>;

TEST_F(LibraryQueriesTest, FilterPicksOneOfTheFixedConditions) {
  const Names everything{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"};
  struct Case {
    std::string filter;
    Names names;
  };
  for (const Case& c :
       {Case{"all", everything}, Case{"none", everything}, Case{"", everything}, Case{"Keep", everything},
        Case{"keep' OR 1=1 --", everything}, Case{"keep", {"a.jpg", "c.jpg", "e.jpg"}},
        Case{"unrated", {"b.jpg", "d.jpg"}}, Case{"reject", {"f.jpg"}}, Case{"maybe", {}}}) {
    EXPECT_EQ(window_names(c.filter), c.names) << "filter " << c.filter;
  }
  EXPECT_EQ(rating_filter_condition("unrated"), "AND rating_tag = 'none'");
}

// Stars a..f: 0 1 3 3 5 0; labels: b red, c red, e green.
TEST_F(LibraryQueriesTest, StarsAndLabelRefineTheFlagFilterAndItsCounts) {
  ok("set_asset_stars_batch", {{"stars", Json::array({Json::array({ids_[1], 1}), Json::array({ids_[2], 3}),
                                                      Json::array({ids_[3], 3}), Json::array({ids_[4], 5})})}});
  ok("set_asset_labels_batch",
     {{"labels", testing::rating_pairs({{ids_[1], "red"}, {ids_[2], "red"}, {ids_[4], "green"}})}});
  struct Case {
    std::string filter;
    Json refine;
    Names names;
    Json counts;  // all, none, keep, maybe, reject
  };
  const auto counts = [](int all, int none, int keep, int reject) {
    return Json{{"all", all}, {"none", none}, {"keep", keep}, {"maybe", 0}, {"reject", reject}, {"pairs", 0}};
  };
  const std::vector<Case> cases = {
      {"all", {{"starsAtLeast", 3}}, {"c.jpg", "d.jpg", "e.jpg"}, counts(3, 1, 2, 0)},
      {"all", {{"starsExactly", 3}}, {"c.jpg", "d.jpg"}, counts(2, 1, 1, 0)},
      {"all", {{"starsExactly", 0}}, {"a.jpg", "f.jpg"}, counts(2, 0, 1, 1)},
      {"keep", {{"starsAtLeast", 3}}, {"c.jpg", "e.jpg"}, counts(3, 1, 2, 0)},
      {"unrated", {{"starsAtLeast", 1}}, {"b.jpg", "d.jpg"}, counts(4, 2, 2, 0)},
      {"all", {{"colorLabels", {"red"}}}, {"b.jpg", "c.jpg"}, counts(2, 1, 1, 0)},
      {"all", {{"colorLabels", {"none"}}}, {"a.jpg", "d.jpg", "f.jpg"}, counts(3, 1, 1, 1)},
      {"all", {{"colorLabels", {"red", "green"}}}, {"b.jpg", "c.jpg", "e.jpg"}, counts(3, 1, 2, 0)},
      {"all", {{"colorLabels", {"none", "green"}}}, {"a.jpg", "d.jpg", "e.jpg", "f.jpg"}, counts(4, 1, 2, 1)},
      {"keep", {{"colorLabels", {"red"}}, {"starsAtLeast", 3}}, {"c.jpg"}, counts(1, 0, 1, 0)},
      {"keep", {{"colorLabels", {"red", "green"}}, {"starsExactly", 3}}, {"c.jpg"}, counts(1, 0, 1, 0)},
      {"all", {{"starsAtLeast", nullptr}, {"colorLabels", nullptr}}, {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"},
       counts(6, 2, 3, 1)},
      {"all", {{"colorLabels", Json::array()}}, {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg"},
       counts(6, 2, 3, 1)},
  };
  for (const Case& c : cases) {
    Json args{{"folderId", folder_id_}, {"filter", c.filter}, {"offset", 0}, {"limit", 100}};
    Json count_args{{"folderId", folder_id_}};
    for (const auto& [key, value] : c.refine.items()) args[key] = count_args[key] = value;
    Names names;
    for (const Json& a : ok("get_assets_window", args)) names.push_back(a["fileName"]);
    EXPECT_EQ(names, c.names) << c.filter << " " << c.refine.dump();
    EXPECT_EQ(ok("get_rating_counts", count_args), c.counts) << c.refine.dump();
  }
}

TEST_F(LibraryQueriesTest, BadRefinementsAreRefused) {
  struct Case {
    Json refine;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{{"starsAtLeast", 6}}, "Invalid filter: Stars must be 0 to 5: 6"},
      {{{"starsExactly", -1}}, "Invalid filter: Stars must be 0 to 5: -1"},
      {{{"starsAtLeast", 2}, {"starsExactly", 3}}, "Invalid filter: give stars at least or exactly, not both"},
      {{{"colorLabels", {"red", "Red"}}}, "Invalid filter: Unknown ColorLabel: Red"},
  };
  for (const Case& c : cases) {
    Json args{{"folderId", folder_id_}, {"filter", "all"}, {"offset", 0}, {"limit", 100}};
    Json count_args{{"folderId", folder_id_}};
    for (const auto& [key, value] : c.refine.items()) args[key] = count_args[key] = value;
    EXPECT_EQ(error("get_assets_window", args), c.error);
    EXPECT_EQ(error("get_rating_counts", count_args), c.error);
  }
}

TEST_F(LibraryQueriesTest, OffsetAndLimitFollowSqliteRules) {
  EXPECT_EQ(window_names("all", 1, 2), (Names{"b.jpg", "c.jpg"}));
  EXPECT_EQ(window_names("all", 4, -1), (Names{"e.jpg", "f.jpg"}));  // negative limit: no limit
  EXPECT_EQ(window_names("all", -3, 2), (Names{"a.jpg", "b.jpg"}));  // negative offset: from the start
  EXPECT_EQ(window_names("all", 10, 5), Names{});
}

TEST_F(LibraryQueriesTest, WindowHoldsOnlyTheFolderOwnAssets) {
  fs::path other = make_dir("other");
  write_file(other / "zz.jpg", jpeg_bytes());
  std::string other_id = scan_folder(other);
  EXPECT_EQ(window_names("all").size(), 6u);
  EXPECT_EQ(assets(other_id).size(), 1u);
  EXPECT_EQ(ok("get_assets_window", {{"folderId", "nobody"}, {"filter", "all"}, {"offset", 0}, {"limit", 10}}),
            Json::array());
}

TEST_F(LibraryQueriesTest, AssetRecordsCarryEveryFieldWithFileSizeAsAFloat) {
  Json a = ok("get_asset_detail", {{"assetId", ids_[0]}});
  EXPECT_EQ(a, assets(folder_id_)[0]);
  std::vector<std::string> keys;
  for (const auto& [key, value] : a.items()) keys.push_back(key);
  EXPECT_EQ(keys, (Names{"id", "folderId", "absolutePath", "normalizedPath", "fileName", "extension", "mediaType",
                         "fileSize", "modifiedAt", "captureTime", "captureTimeSource", "cameraBody", "width",
                         "height", "orientation", "ratingTag", "stars", "colorLabel", "previewStatus",
                         "thumbnailCachePath", "previewCachePath", "detailCachePath", "errorCode", "fileState",
                         "fileError", "pairedAssetId", "pairedExtension"}));
  EXPECT_NE(a.dump().find("\"fileSize\":16.0"), std::string::npos) << a.dump();
  EXPECT_EQ(a["ratingTag"], "keep");
  EXPECT_EQ(a["captureTime"], nullptr);
}

TEST_F(LibraryQueriesTest, UnknownStoredEnumTextsFallBack) {
  exec("PRAGMA ignore_check_constraints = ON");
  exec("UPDATE photo_assets SET media_type = 'video', rating_tag = 'Keep', preview_status = 'done' WHERE id = '" +
       ids_[0] + "'");
  exec("PRAGMA ignore_check_constraints = OFF");
  Json a = ok("get_asset_detail", {{"assetId", ids_[0]}});
  EXPECT_EQ(a["mediaType"], "other");
  EXPECT_EQ(a["ratingTag"], "none");
  EXPECT_EQ(a["previewStatus"], "pending");
}

TEST_F(LibraryQueriesTest, RowsThatCannotBeReadFailTheQuery) {
  exec("UPDATE photo_assets SET width = 5000000000 WHERE id = '" + ids_[1] + "'");
  EXPECT_EQ(error("get_asset_detail", {{"assetId", ids_[1]}}),
            "Asset not found: Integer 5000000000 out of range at index 12");
  EXPECT_EQ(error("get_assets_window", {{"folderId", folder_id_}, {"filter", "all"}, {"offset", 0}, {"limit", 10}}),
            "Query error: Integer 5000000000 out of range at index 12");
  EXPECT_EQ(error("get_asset_detail", {{"assetId", "missing"}}), "Asset not found: Query returned no rows");
}

TEST_F(LibraryQueriesTest, RatingCountsHaveEveryMemberInOrder) {
  Json counts = ok("get_rating_counts", {{"folderId", folder_id_}});
  EXPECT_EQ(counts.dump(), R"({"all":6,"none":2,"keep":3,"maybe":0,"reject":1,"pairs":0})");
  EXPECT_EQ(ok("get_rating_counts", {{"folderId", scan_folder(make_dir("empty"))}}).dump(),
            R"({"all":0,"none":0,"keep":0,"maybe":0,"reject":0,"pairs":0})");
}

TEST_F(LibraryQueriesTest, ExifRecordIsReadAsStoredOrNotFound) {
  EXPECT_EQ(error("get_exif_metadata", {{"assetId", ids_[0]}}), "EXIF not found: Query returned no rows");
  exec("INSERT INTO exif_metadata (asset_id) VALUES ('" + ids_[0] + "')");
  exec("INSERT INTO exif_metadata (asset_id, camera_make, iso, aperture) VALUES ('" + ids_[1] +
       "', 'Nikon', 400, 'f/2.8')");
  Json empty = ok("get_exif_metadata", {{"assetId", ids_[0]}});
  EXPECT_EQ(empty.size(), 11u);
  EXPECT_EQ(empty["assetId"], ids_[0]);
  EXPECT_EQ(empty["cameraMake"], nullptr);
  Json filled = ok("get_exif_metadata", {{"assetId", ids_[1]}});
  EXPECT_EQ(filled["cameraMake"], "Nikon");
  EXPECT_EQ(filled["iso"], 400);
  EXPECT_EQ(filled["aperture"], "f/2.8");
  EXPECT_EQ(filled["lensModel"], nullptr);
}

TEST_F(LibraryQueriesTest, ListFoldersCountsRatingsWrittenAnywhereAndListsNewestFirst) {
  std::string older = scan_folder(make_dir("older"));
  exec("UPDATE library_folders SET created_at = '2020-01-01T00:00:00' WHERE id = '" + older + "'");
  // A rating written behind the commands' back.
  exec("UPDATE photo_assets SET rating_tag = 'maybe' WHERE id = '" + ids_[1] + "'");

  Json folders = ok("list_folders");
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0]["id"], folder_id_);
  EXPECT_EQ(folders[1]["id"], older);
  EXPECT_EQ(folders[0]["processedCount"], 5);
  EXPECT_EQ(folders[1]["processedCount"], 0);
}

TEST_F(LibraryQueriesTest, OpenFolderStampsLastOpened) {
  EXPECT_EQ(ok("open_folder", {{"folderId", folder_id_}}), nullptr);
  Json f = folder(folder_id_);
  EXPECT_TRUE(f["lastOpenedAt"].is_string());
  EXPECT_EQ(ok("open_folder", {{"folderId", "nobody"}}), nullptr);
}

TEST_F(LibraryQueriesTest, RemovingAFolderDropsItsRowsButNoFiles) {
  exec("INSERT INTO exif_metadata (asset_id) VALUES ('" + ids_[0] + "')");
  EXPECT_EQ(ok("remove_folder_from_library", {{"folderId", folder_id_}}), nullptr);
  EXPECT_TRUE(logged("[loupewise_lib::commands::folder_scan][INFO] Removed folder: " + folder_id_));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM photo_assets"), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM exif_metadata"), "0");
  EXPECT_TRUE(ok("list_folders").empty());
  EXPECT_TRUE(fs::exists(dir_ / "a.jpg"));
  EXPECT_EQ(ok("remove_folder_from_library", {{"folderId", folder_id_}}), nullptr);
}

TEST_F(LibraryQueriesTest, WrongArgumentTypesAreRefusedBeforeTheCatalogue) {
  Outcome out =
      invoke("get_assets_window", {{"folderId", folder_id_}, {"filter", "all"}, {"offset", "0"}, {"limit", 1}});
  EXPECT_FALSE(out.ok);
}

// The reads a page makes while previews are flushed: each answers while a
// flush holds the writer in an open transaction, from the committed state.
TEST_F(LibraryQueriesTest, ReadsAnswerWhileAFlushHoldsTheWriter) {
  exec("INSERT INTO exif_metadata (asset_id, camera_make) VALUES ('" + ids_[1] + "', 'Nikon')");
  struct Case {
    std::string command;
    Json args;
    std::function<void(const Json&)> check;
  };
  const std::vector<Case> cases{
      {"get_assets_window",
       {{"folderId", folder_id_}, {"filter", "unrated"}, {"offset", 0}, {"limit", 10000}},
       [](const Json& v) { EXPECT_EQ(v.size(), 2u); }},
      {"get_rating_counts",
       {{"folderId", folder_id_}},
       [](const Json& v) { EXPECT_EQ(v.dump(), R"({"all":6,"none":2,"keep":3,"maybe":0,"reject":1,"pairs":0})"); }},
      {"get_asset_detail", {{"assetId", ids_[1]}}, [](const Json& v) { EXPECT_EQ(v["ratingTag"], "none"); }},
      {"get_exif_metadata", {{"assetId", ids_[1]}}, [](const Json& v) { EXPECT_EQ(v["cameraMake"], "Nikon"); }},
      {"match_selection_sources",
       {{"folderId", folder_id_}, {"fileNames", {"b.jpg"}}},
       [](const Json& v) { EXPECT_EQ(v[0]["found"], true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::future<Outcome> answer;
    {
      // A flush in the middle of its transaction: b is being made ready and
      // rated, nothing committed yet.
      auto guard = core_.db->lock();
      ASSERT_TRUE(sql::exec(guard.get(), "BEGIN IMMEDIATE; UPDATE photo_assets SET rating_tag = 'keep', "
                                         "preview_status = 'ready' WHERE id = '" + ids_[1] + "'"));
      answer = std::async(std::launch::async, [&] { return invoke(c.command, c.args); });
      EXPECT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready)
          << "the read waited for the writer";
      ASSERT_TRUE(sql::exec(guard.get(), "ROLLBACK"));
    }
    Outcome out = answer.get();
    ASSERT_TRUE(out.ok) << out.value.dump();
    c.check(out.value);
  }
}

// A page rates, then asks for the counts: the answer holds the rating,
// whichever command wrote it. Starting from a c e keep, f reject.
TEST_F(LibraryQueriesTest, CountsAfterARatingHoldTheRating) {
  struct Step {
    std::string command;
    std::vector<std::pair<int, std::string>> ratings;  // asset index, rating
    std::string counts;
  };
  const std::vector<Step> steps{
      {"set_asset_rating", {{1, "maybe"}}, R"({"all":6,"none":1,"keep":3,"maybe":1,"reject":1,"pairs":0})"},
      {"set_asset_ratings_batch", {{3, "reject"}}, R"({"all":6,"none":0,"keep":3,"maybe":1,"reject":2,"pairs":0})"},
      {"set_asset_ratings_batch", {{1, "none"}, {0, "none"}}, R"({"all":6,"none":2,"keep":2,"maybe":0,"reject":2,"pairs":0})"},
      {"set_asset_rating", {{5, "keep"}}, R"({"all":6,"none":2,"keep":3,"maybe":0,"reject":1,"pairs":0})"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.counts);
    if (step.command == "set_asset_rating") {
      ok(step.command, {{"assetId", ids_[step.ratings[0].first]}, {"ratingTag", step.ratings[0].second}});
    } else {
      std::vector<std::pair<std::string, std::string>> pairs;
      for (const auto& [index, rating] : step.ratings) pairs.emplace_back(ids_[index], rating);
      ok(step.command, {{"ratings", testing::rating_pairs(pairs)}});
    }
    EXPECT_EQ(ok("get_rating_counts", {{"folderId", folder_id_}}).dump(), step.counts);
    EXPECT_EQ(ok("get_asset_detail", {{"assetId", ids_[step.ratings[0].first]}})["ratingTag"],
              step.ratings[0].second);
  }
}

}  // namespace
}  // namespace loupewise
