// Ratings on their way to sidecars: the background writer coalesces a
// burst, the rating commands owe writes only when sidecars are on, a folder
// that cannot take sidecars keeps every rating and its owed writes and says
// so once, a card that was out gets them when it is back, and the folder
// command writes every rated file; the scan takes what other programs
// changed in sidecars as the newer rating.
#include <exiv2/exiv2.hpp>

#include "catalog/db_state.h"
#include "library/library_test_support.h"
#include "sidecars/sidecar_queue.h"
#include "sidecars/sidecar_writer.h"
#include "sidecars/xmp_packet.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;
using testing::rating_pairs;
using testing::write_file;

// Reads the rating through exiv2 rather than the app's own parser. The answer is empty when the
// sidecar has no rating; a missing file makes exiv2 throw, which fails the test.
std::string stored_rating(const fs::path& sidecar) {
  auto image = Exiv2::ImageFactory::open(sidecar.string());
  image->readMetadata();
  auto it = image->xmpData().findKey(Exiv2::XmpKey("Xmp.xmp.Rating"));
  return it == image->xmpData().end() ? "" : it->toString();
}

// A sidecar as another program writes it, with one XMP property.
void write_sidecar(const fs::path& path, const std::string& property) {
  write_file(path, R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF )"
                   R"(xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" )"
                   R"(xmlns:xmp="http://ns.adobe.com/xap/1.0/" )" + property + "/></rdf:RDF></x:xmpmeta>");
}

class RatingSidecarsTest : public testing::LibraryTest {
 protected:
  void SetUp() override {
    card_ = make_dir("card");
    for (const char* name : {"A.CR2", "B.CR2", "C.CR2"}) write_file(card_ / name, "raw");
    write_file(card_ / "D.JPG", testing::jpeg_bytes());
    folder_ = scan_folder(card_);
    for (const Json& asset : assets(folder_)) ids_[asset["fileName"]] = asset["id"];
  }
  void sidecars_on(bool include_jpeg = false) {
    Json prefs = ok("load_preferences");
    prefs["xmp_sidecars"] = Json{{"enabled", true}, {"include_jpeg", include_jpeg}};
    ok("save_preferences", Json{{"preferences", prefs}});
  }
  std::string rating(const std::string& name) {
    return scalar("SELECT rating_tag FROM photo_assets WHERE id = ?1", {ids_[name]});
  }
  std::string owed() { return scalar("SELECT COUNT(*) FROM sidecar_pending"); }

  fs::path card_;
  std::string folder_;
  std::map<std::string, std::string> ids_;
};

TEST_F(RatingSidecarsTest, ABurstOfRatingsWritesEachFileOnceWithItsLastRating) {
  // A writer of the test's own that nothing settles for: only its flush writes.
  sidecars::Writer writer(host_, core_.db, std::chrono::minutes(10));
  const std::vector<std::string> names = {"A.CR2", "B.CR2", "C.CR2"};
  // 60 ratings stepping over the three files; the last round rejects all.
  for (int i = 0; i < 60; ++i) {
    const std::string& id = ids_[names[i % 3]];
    exec("UPDATE photo_assets SET rating_tag = '" + std::string(i >= 57 ? "reject" : i % 2 ? "keep" : "maybe") +
         "' WHERE id = '" + id + "'");
    {
      auto guard = core_.db->lock();
      ASSERT_TRUE(sidecars::mark_pending(guard.get(), {id}, XmpSidecarPrefs{.enabled = true}));
    }
    writer.queue({id});
  }
  EXPECT_FALSE(fs::exists(card_ / "A.xmp"));  // nothing has settled yet
  EXPECT_EQ(owed(), "3");
  writer.flush();
  EXPECT_EQ(writer.files_written(), 3);
  for (const char* stem : {"A", "B", "C"}) EXPECT_EQ(stored_rating(card_ / (std::string(stem) + ".xmp")), "-1");
  EXPECT_EQ(owed(), "0");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM sidecar_fingerprints WHERE content_hash IS NOT NULL"), "3");
}

TEST_F(RatingSidecarsTest, CommittedRatingsReachTheSidecarsOnlyWhenTheyAreOn) {
  ok("set_asset_rating", Json{{"assetId", ids_["A.CR2"]}, {"ratingTag", "keep"}});
  core_.sidecar_writer->flush();
  EXPECT_FALSE(fs::exists(card_ / "A.xmp"));
  EXPECT_EQ(owed(), "0");

  sidecars_on();
  ok("set_asset_rating", Json{{"assetId", ids_["A.CR2"]}, {"ratingTag", "keep"}});
  ok("set_asset_ratings_batch", Json{{"ratings", rating_pairs({{ids_["B.CR2"], "reject"}, {ids_["D.JPG"], "keep"}})}});
  core_.sidecar_writer->flush();
  EXPECT_EQ(stored_rating(card_ / "A.xmp"), "1");
  EXPECT_EQ(stored_rating(card_ / "B.xmp"), "-1");
  EXPECT_FALSE(fs::exists(card_ / "D.xmp"));  // JPEG sidecars were not chosen

  sidecars_on(/*include_jpeg=*/true);
  ok("set_asset_ratings_batch", Json{{"ratings", rating_pairs({{ids_["D.JPG"], "reject"}})}});
  core_.sidecar_writer->flush();
  EXPECT_EQ(stored_rating(card_ / "D.xmp"), "-1");
}

TEST_F(RatingSidecarsTest, AFolderThatRefusesSidecarsKeepsTheRatingsAndSaysSoOnce) {
  sidecars_on();
  // Every sidecar name is taken by a folder: each write fails alike, as on a
  // read-only card.
  for (const char* stem : {"A", "B", "C"}) fs::create_directory(card_ / (std::string(stem) + ".xmp"));
  ok("set_asset_ratings_batch",
     Json{{"ratings", rating_pairs({{ids_["A.CR2"], "keep"}, {ids_["B.CR2"], "keep"}, {ids_["C.CR2"], "reject"}})}});
  ok("set_asset_rating", Json{{"assetId", ids_["A.CR2"]}, {"ratingTag", "maybe"}});
  core_.sidecar_writer->flush();

  EXPECT_EQ(rating("A.CR2"), "maybe");
  EXPECT_EQ(rating("C.CR2"), "reject");
  EXPECT_EQ(core_.sidecar_writer->files_failed(), 3);  // A's two ratings coalesced
  ASSERT_EQ(events("sidecar://failed").size(), 1u);
  EXPECT_EQ(events("sidecar://failed")[0]["folder"], card_.string());
  EXPECT_TRUE(logged("XMP sidecars cannot be written in " + card_.string()));
  for (const char* stem : {"A", "B", "C"}) EXPECT_TRUE(fs::is_directory(card_ / (std::string(stem) + ".xmp")));
  EXPECT_EQ(owed(), "3");  // still owed, for when the folder takes them
}

TEST_F(RatingSidecarsTest, RatingsMadeWhileTheCardWasOutAreWrittenWhenItIsBack) {
  sidecars_on();
  const fs::path away = card_.parent_path() / "card-out";
  fs::rename(card_, away);
  ok("set_asset_ratings_batch", Json{{"ratings", rating_pairs({{ids_["A.CR2"], "keep"}, {ids_["B.CR2"], "reject"}})}});
  core_.sidecar_writer->flush();
  EXPECT_EQ(rating("A.CR2"), "keep");
  EXPECT_EQ(owed(), "2");
  EXPECT_EQ(events("sidecar://failed").size(), 1u);

  fs::rename(away, card_);
  // The next rating there brings the older ones along.
  ok("set_asset_rating", Json{{"assetId", ids_["C.CR2"]}, {"ratingTag", "keep"}});
  core_.sidecar_writer->flush();
  EXPECT_EQ(stored_rating(card_ / "A.xmp"), "1");
  EXPECT_EQ(owed(), "0");

  // Out again, with a rating; at the rescan when it is back the rating is written.
  fs::rename(card_, away);
  ok("set_asset_rating", Json{{"assetId", ids_["B.CR2"]}, {"ratingTag", "keep"}});
  core_.sidecar_writer->flush();
  EXPECT_EQ(owed(), "1");
  fs::rename(away, card_);
  // A write interrupted before its rename left a temporary sidecar behind.
  write_file(card_ / ".C.xmp.00000000deadbeef.tmp", "<x:xmpmeta");
  ok("start_folder_scan", Json{{"folderId", folder_}});
  core_.sidecar_writer->flush();
  EXPECT_EQ(stored_rating(card_ / "B.xmp"), "1");
  EXPECT_EQ(owed(), "0");
  EXPECT_FALSE(fs::exists(card_ / ".C.xmp.00000000deadbeef.tmp"));
  EXPECT_EQ(rating("A.CR2"), "keep");
}

// A rating made while the card was out and a change another program made
// to the sidecar once it was back: the later of the two wins.
TEST_F(RatingSidecarsTest, ARatingOwedToACardThatWasOutMeetsAnEditMadeElsewhere) {
  sidecars_on();
  ok("set_asset_ratings_batch", Json{{"ratings", rating_pairs({{ids_["A.CR2"], "keep"}, {ids_["B.CR2"], "keep"}})}});
  core_.sidecar_writer->flush();
  const fs::path away = card_.parent_path() / "card-out";
  fs::rename(card_, away);
  ok("set_asset_ratings_batch", Json{{"ratings", rating_pairs({{ids_["A.CR2"], "maybe"}, {ids_["B.CR2"], "maybe"}})}});
  core_.sidecar_writer->flush();
  ASSERT_EQ(owed(), "2");
  fs::rename(away, card_);
  const auto now = fs::file_time_type::clock::now();
  write_sidecar(card_ / "A.xmp", R"(xmp:Rating="-1")");
  fs::last_write_time(card_ / "A.xmp", now + std::chrono::hours(1));  // after the maybe
  write_sidecar(card_ / "B.xmp", R"(xmp:Rating="-1")");
  fs::last_write_time(card_ / "B.xmp", now - std::chrono::hours(1));  // before it

  ok("start_folder_scan", Json{{"folderId", folder_}});
  core_.sidecar_writer->flush();
  EXPECT_EQ(rating("A.CR2"), "reject");
  EXPECT_EQ(stored_rating(card_ / "A.xmp"), "-1");
  EXPECT_EQ(rating("B.CR2"), "maybe");
  EXPECT_EQ(stored_rating(card_ / "B.xmp"), "");
  EXPECT_EQ(owed(), "0");
}

// sidecars_on is not called here, so nothing goes through the automatic path and both files come
// from the command.
TEST_F(RatingSidecarsTest, TheFolderCommandWritesEveryRatedFileWhileSidecarsAreOff) {
  ok("set_asset_ratings_batch",
     Json{{"ratings", rating_pairs({{ids_["A.CR2"], "keep"}, {ids_["C.CR2"], "reject"}})}});
  Json answer = ok("write_folder_sidecars", Json{{"folderId", folder_}});
  EXPECT_EQ(answer["written"], 2);
  EXPECT_EQ(answer["failed"], 0);
  EXPECT_EQ(stored_rating(card_ / "A.xmp"), "1");
  EXPECT_EQ(stored_rating(card_ / "C.xmp"), "-1");
  EXPECT_FALSE(fs::exists(card_ / "B.xmp"));
  auto progress = events("sidecar://progress");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back()["done"], 2);
  // The total counts the two rated files, not the four in the folder.
  EXPECT_EQ(progress.back()["total"], 2);
}

// The rescan's rule, one photo per case: sidecars another program changed
// since this app wrote or read them give the newer rating, whoever rated
// before; sidecars never looked at only fill unrated photos; a sidecar that
// cannot be read is logged and changes nothing.
TEST_F(RatingSidecarsTest, TheRescanTakesWhatAnotherProgramChangedInASidecarAsTheNewerRating) {
  struct Case {
    const char* name;
    const char* rated_here;  // "" for never rated here
    std::function<void(const fs::path& sidecar)> elsewhere;
    const char* expected;
    const char* logged = "";
    bool never_looked = false;
  };
  auto edit = [](std::string property) {
    return [property](const fs::path& sidecar) {
      write_sidecar(sidecar, property);
      // Another program's write comes later than ours, whatever the clock's grain.
      fs::last_write_time(sidecar, fs::last_write_time(sidecar) + std::chrono::seconds(2));
    };
  };
  const Case cases[] = {
      {"edited to a reject after our keep", "keep", edit(R"(xmp:Rating="-1")"), "reject"},
      {"given five stars after our reject", "reject", edit(R"(xmp:Rating="5")"), "keep"},
      {"stars cleared after our keep", "keep", edit(R"(xmp:Rating="0")"), "none"},
      {"maybe label given where we saw no sidecar", "none", edit(R"(xmp:Label="Yellow")"), "maybe"},
      {"touched only", "keep",
       [](const fs::path& p) { fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(2)); }, "keep"},
      // Without this app's record the stars read as the editor shows them:
      // one star is taken beside the keep.
      {"other properties changed", "keep", edit(R"(xmp:Rating="1" xmp:CreatorTool="Editor")"), "keep"},
      {"sidecar deleted", "keep", [](const fs::path& p) { fs::remove(p); }, "keep"},
      {"not XML", "keep", [](const fs::path& p) { write_file(p, "\x89PNG not xml {"); }, "keep", "not XMP"},
      {"huge", "keep", [](const fs::path& p) { write_file(p, std::string(sidecars::kMaxSidecarBytes + 1, ' ')); },
       "keep", "larger than"},
      {"never looked at, unrated", "", edit(R"(xmp:Rating="-1")"), "reject", "", true},
      {"never looked at, rated here", "keep", edit(R"(xmp:Rating="-1")"), "keep", "", true},
  };
  const fs::path shoot = make_dir("shoot");
  const std::size_t n = std::size(cases);
  for (std::size_t i = 0; i < n; ++i) write_file(shoot / ("S" + std::to_string(i) + ".NEF"), "raw");
  const std::string shoot_id = scan_folder(shoot);
  std::map<std::string, std::string> ids;
  for (const Json& asset : assets(shoot_id)) ids[asset["fileName"]] = asset["id"];
  auto id_of = [&](std::size_t i) { return ids["S" + std::to_string(i) + ".NEF"]; };
  auto rating_of = [&](std::size_t i) { return scalar("SELECT rating_tag FROM photo_assets WHERE id = ?1", {id_of(i)}); };

  sidecars_on();
  std::vector<std::pair<std::string, std::string>> given;
  for (std::size_t i = 0; i < n; ++i)
    if (*cases[i].rated_here) given.emplace_back(id_of(i), cases[i].rated_here);
  ok("set_asset_ratings_batch", Json{{"ratings", rating_pairs(given)}});
  core_.sidecar_writer->flush();
  for (std::size_t i = 0; i < n; ++i) {
    cases[i].elsewhere(shoot / ("S" + std::to_string(i) + ".xmp"));
    if (cases[i].never_looked) exec("DELETE FROM sidecar_fingerprints WHERE asset_id = '" + id_of(i) + "'");
  }

  ok("start_folder_scan", Json{{"folderId", shoot_id}});
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(rating_of(i), cases[i].expected);
    if (*cases[i].logged)
      EXPECT_TRUE(logged("Sidecar passed by: " + (shoot / ("S" + std::to_string(i) + ".xmp")).string() + ": " +
                         cases[i].logged));
  }
  EXPECT_EQ(events("scan://completed").back()["ratings_from_sidecars"], 6);
  EXPECT_EQ(folder(shoot_id)["processedCount"], 10);
  // The page learns what was taken, as from a rating made here.
  const Json changed = events("ratings://changed").back();
  EXPECT_EQ(changed["assets"].size(), 6u);
  EXPECT_EQ(changed["folders"][0]["processed_count"], 10);
  // Nothing was written back over what was taken.
  core_.sidecar_writer->flush();
  EXPECT_EQ(stored_rating(shoot / "S0.xmp"), "-1");

  // Once seen, nothing is taken twice; a sidecar mended elsewhere is read then.
  ok("start_folder_scan", Json{{"folderId", shoot_id}});
  EXPECT_EQ(events("scan://completed").back()["ratings_from_sidecars"], 0);
  edit(R"(xmp:Rating="-1")")(shoot / "S7.xmp");
  ok("start_folder_scan", Json{{"folderId", shoot_id}});
  EXPECT_EQ(rating_of(7), "reject");
}

}  // namespace
}  // namespace loupewise
