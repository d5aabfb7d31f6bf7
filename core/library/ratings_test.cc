// Ratings through the dispatcher: flags, stars and labels, validation before
// writes, the batch transaction, the folders' rated counts and the event
// that announces every write.
#include "catalog/db_state.h"
#include "library/library_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;
using testing::rating_pairs;
using testing::write_file;

// Two scanned folders: A with a.nef and b.nef, B with c.nef.
class RatingsTest : public testing::LibraryTest {
 protected:
  void SetUp() override {
    fs::path a = make_dir("A");
    write_file(a / "a.nef", "x");
    write_file(a / "b.nef", "x");
    fs::path b = make_dir("B");
    write_file(b / "c.nef", "x");
    folder_a_ = scan_folder(a);
    folder_b_ = scan_folder(b);
    for (const Json& asset : assets(folder_a_)) ids_.push_back(asset["id"]);
    ids_.push_back(assets(folder_b_)[0]["id"]);
  }

  std::string rating(const std::string& id) {
    return scalar("SELECT rating_tag FROM photo_assets WHERE id = ?1", {id});
  }
  std::string processed(const std::string& folder_id) {
    return scalar("SELECT processed_count FROM library_folders WHERE id = ?1", {folder_id});
  }
  std::string folder_updated(const std::string& folder_id) {
    return scalar("SELECT updated_at FROM library_folders WHERE id = ?1", {folder_id});
  }
  bool transaction_open() {
    auto guard = core_.db->lock();
    return sqlite3_get_autocommit(guard.get()) == 0;
  }

  std::string folder_a_, folder_b_;
  std::vector<std::string> ids_;  // a.nef, b.nef, c.nef
};

TEST_F(RatingsTest, SingleRatingStoresAndRecountsItsFolder) {
  EXPECT_EQ(ok("set_asset_rating", {{"assetId", ids_[0]}, {"ratingTag", "keep"}}), nullptr);
  EXPECT_EQ(rating(ids_[0]), "keep");
  EXPECT_EQ(processed(folder_a_), "1");
  ok("set_asset_rating", {{"assetId", ids_[0]}, {"ratingTag", "none"}});
  EXPECT_EQ(processed(folder_a_), "0");
}

TEST_F(RatingsTest, SingleRatingFailuresChangeNothing) {
  exec("UPDATE library_folders SET updated_at = 'before'");
  EXPECT_EQ(error("set_asset_rating", {{"assetId", ids_[0]}, {"ratingTag", "Keep"}}),
            "Invalid rating: Unknown RatingTag: Keep");
  EXPECT_EQ(error("set_asset_rating", {{"assetId", "missing"}, {"ratingTag", "keep"}}),
            "Asset not found: Query returned no rows");
  EXPECT_EQ(rating(ids_[0]), "none");
  EXPECT_EQ(folder_updated(folder_a_), "before");
}

TEST_F(RatingsTest, BatchStoresInOrderAndRecountsEveryTouchedFolder) {
  EXPECT_EQ(
      ok("set_asset_ratings_batch",
         {{"ratings",
           rating_pairs(
               {{ids_[0], "keep"}, {"missing", "keep"}, {ids_[2], "maybe"}, {ids_[1], "keep"}, {ids_[1], "reject"},
                {"missing", "maybe"}})}}),
      (Json{{"notRatedIds", {"missing"}}}));  // each id it could not rate, once
  EXPECT_EQ(rating(ids_[0]), "keep");
  EXPECT_EQ(rating(ids_[1]), "reject");  // the later pair wins
  EXPECT_EQ(rating(ids_[2]), "maybe");
  EXPECT_EQ(processed(folder_a_), "2");
  EXPECT_EQ(processed(folder_b_), "1");
  EXPECT_TRUE(logged("[loupewise_lib::commands::asset_rating][INFO] Batch rating: 6 assets updated"));
}

TEST_F(RatingsTest, BatchWithMoreIdsThanAStatementTakesParametersIsStoredAndRecounted) {
  {
    // SQLite's own default limit of parameters per statement; some builds
    // allow more, and the batch must not depend on that.
    auto guard = core_.db->lock();
    sqlite3_limit(guard.get(), SQLITE_LIMIT_VARIABLE_NUMBER, 32766);
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int i = 0; i < 40000; ++i) pairs.emplace_back("missing-" + std::to_string(i), "maybe");
  pairs.emplace_back(ids_[0], "keep");
  pairs.emplace_back(ids_[2], "reject");
  const Json not_rated = ok("set_asset_ratings_batch", {{"ratings", rating_pairs(pairs)}})["notRatedIds"];
  ASSERT_EQ(not_rated.size(), 40000u);
  EXPECT_EQ(not_rated.front(), "missing-0");
  EXPECT_EQ(not_rated.back(), "missing-39999");
  EXPECT_EQ(rating(ids_[0]), "keep");
  EXPECT_EQ(rating(ids_[2]), "reject");
  EXPECT_EQ(processed(folder_a_), "1");
  EXPECT_EQ(processed(folder_b_), "1");
  EXPECT_FALSE(transaction_open());
  EXPECT_TRUE(logged("Batch rating: 40002 assets updated"));
}

TEST_F(RatingsTest, EmptyBatchTouchesNothing) {
  exec("UPDATE library_folders SET updated_at = 'before'");
  EXPECT_EQ(ok("set_asset_ratings_batch", {{"ratings", Json::array()}}), (Json{{"notRatedIds", Json::array()}}));
  EXPECT_EQ(folder_updated(folder_a_), "before");
  EXPECT_FALSE(logged("Batch rating"));
}

TEST_F(RatingsTest, FailedBatchesStoreNoRatingOfTheBatch) {
  struct Case {
    std::string name;
    std::string setup;  // SQL run before the batch
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"invalid text", "", {{ids_[0], "keep"}, {ids_[1], "bad"}}, "Invalid rating 'bad': Unknown RatingTag: bad"},
      {"failing update",
       "CREATE TRIGGER no_rejects BEFORE UPDATE OF rating_tag ON photo_assets WHEN NEW.rating_tag = 'reject' "
       "BEGIN SELECT RAISE(ABORT, 'rejects refused'); END;",
       {{ids_[0], "keep"}, {ids_[2], "maybe"}, {ids_[1], "reject"}},
       "Failed: rejects refused"},
  };
  for (const Case& c : cases) {
    if (!c.setup.empty()) exec(c.setup);
    EXPECT_EQ(error("set_asset_ratings_batch", {{"ratings", rating_pairs(c.pairs)}}), c.error) << c.name;
    for (const std::string& id : ids_) EXPECT_EQ(rating(id), "none") << c.name;
    EXPECT_EQ(processed(folder_a_), "0") << c.name;
    EXPECT_FALSE(transaction_open()) << c.name;
  }
}

TEST_F(RatingsTest, StarsAndLabelsAreStoredBesideTheFlagWithoutTouchingIt) {
  ok("set_asset_ratings_batch", {{"ratings", rating_pairs({{ids_[0], "keep"}})}});
  EXPECT_EQ(ok("set_asset_stars_batch", {{"stars", Json::array({Json::array({ids_[0], 4}), Json::array({ids_[1], 2}),
                                                                 Json::array({"missing", 1}), Json::array({ids_[1], 0})})}}),
            (Json{{"notRatedIds", {"missing"}}}));
  EXPECT_EQ(ok("set_asset_labels_batch", {{"labels", rating_pairs({{ids_[0], "purple"}, {ids_[2], "red"}})}}),
            (Json{{"notRatedIds", Json::array()}}));
  const Json a = assets(folder_a_);
  EXPECT_EQ(a[0]["ratingTag"], "keep");
  EXPECT_EQ(a[0]["stars"], 4);
  EXPECT_EQ(a[0]["colorLabel"], "purple");
  EXPECT_EQ(a[1]["stars"], 0);  // the later pair wins
  EXPECT_EQ(a[1]["colorLabel"], "none");
  EXPECT_EQ(assets(folder_b_)[0]["colorLabel"], "red");
  EXPECT_EQ(processed(folder_a_), "1");  // stars and labels are no flag
  EXPECT_EQ(scalar("SELECT rated_here FROM photo_assets WHERE id = ?1", {ids_[2]}), "1");

  // A label and stars are taken away again.
  ok("set_asset_labels_batch", {{"labels", rating_pairs({{ids_[0], "none"}})}});
  ok("set_asset_stars_batch", {{"stars", Json::array({Json::array({ids_[0], 0})})}});
  EXPECT_EQ(assets(folder_a_)[0]["colorLabel"], "none");
  EXPECT_EQ(assets(folder_a_)[0]["stars"], 0);
}

TEST_F(RatingsTest, BadStarsAndLabelsAreRefusedAndNothingOfTheBatchIsStored) {
  struct Case {
    std::string command;
    Json args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"set_asset_stars_batch",
       {{"stars", Json::array({Json::array({ids_[0], 3}), Json::array({ids_[1], 6})})}},
       "Invalid stars for asset " + ids_[1] + ": Stars must be 0 to 5: 6"},
      {"set_asset_stars_batch",
       {{"stars", Json::array({Json::array({ids_[0], -1})})}},
       "Invalid stars for asset " + ids_[0] + ": Stars must be 0 to 5: -1"},
      {"set_asset_labels_batch",
       {{"labels", rating_pairs({{ids_[0], "red"}, {ids_[1], "Red"}})}},
       "Invalid label 'Red': Unknown ColorLabel: Red"},
      {"set_asset_labels_batch",
       {{"labels", rating_pairs({{ids_[0], "orange"}})}},
       "Invalid label 'orange': Unknown ColorLabel: orange"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error(c.command, c.args), c.error) << c.command;
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM photo_assets WHERE stars != 0 OR color_label != 'none'"), "0");
  }
  EXPECT_TRUE(events("ratings://changed").empty());
  // Stars that are no whole number do not pass the bridge.
  EXPECT_FALSE(invoke("set_asset_stars_batch", {{"stars", Json::array({Json::array({ids_[0], "3"})})}}).ok);
}

TEST_F(RatingsTest, EveryWriteAnnouncesTheNewValuesAndCountsOfWhatItTouched) {
  ok("set_asset_stars_batch", {{"stars", Json::array({Json::array({ids_[1], 3})})}});
  ok("set_asset_ratings_batch", {{"ratings", rating_pairs({{ids_[0], "keep"}, {ids_[2], "reject"}, {"missing", "maybe"}})}});
  ok("set_asset_rating", {{"assetId", ids_[1]}, {"ratingTag", "maybe"}});
  const std::vector<Json> changed = events("ratings://changed");
  ASSERT_EQ(changed.size(), 3u);
  EXPECT_EQ(changed[0]["assets"], (Json::array({Json{{"asset_id", ids_[1]}, {"folder_id", folder_a_},
                                                      {"rating_tag", "none"}, {"stars", 3}, {"color_label", "none"}}})));
  const Json& batch = changed[1];
  ASSERT_EQ(batch["assets"].size(), 2u);  // the missing id is left out
  ASSERT_EQ(batch["folders"].size(), 2u);
  for (const Json& f : batch["folders"]) {
    const bool a = f["folder_id"] == folder_a_;
    EXPECT_EQ(f["processed_count"], 1);
    EXPECT_EQ(f["counts"], (Json{{"all", a ? 2 : 1}, {"none", a ? 1 : 0}, {"keep", a ? 1 : 0}, {"maybe", 0},
                                 {"reject", a ? 0 : 1}, {"pairs", 0}}));
  }
  // The tally groups the folder's photos by their whole rating.
  const auto tallied = [&](const Json& folders) {
    for (const Json& f : folders)
      if (f["folder_id"] == folder_a_) return f["tally"];
    return Json();
  };
  EXPECT_EQ(tallied(batch["folders"]),
            (Json::array({Json{{"rating_tag", "keep"}, {"stars", 0}, {"color_label", "none"}, {"count", 1}, {"pairs", 0}},
                          Json{{"rating_tag", "none"}, {"stars", 3}, {"color_label", "none"}, {"count", 1}, {"pairs", 0}}})));
  EXPECT_EQ(changed[2]["assets"][0]["rating_tag"], "maybe");
  EXPECT_EQ(changed[2]["assets"][0]["stars"], 3);
  EXPECT_EQ(changed[2]["folders"][0]["processed_count"], 2);
}

}  // namespace
}  // namespace loupewise
