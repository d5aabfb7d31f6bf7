// Ratings on their way to sidecars: the background writer coalesces a
// burst, the rating commands queue only when sidecars are on, a folder that
// cannot take sidecars keeps every rating and says so once, and the folder
// command writes every rated file; the scan takes ratings from sidecars
// and never over one made here.
#include <exiv2/exiv2.hpp>

#include "library/library_test_support.h"
#include "sidecars/sidecar_writer.h"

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

TEST(SidecarWriter, ABurstOfRatingsWritesEachFileOnceWithItsLastRating) {
  testing::TempDir tmp;
  testing::FakeHost host(tmp.path());
  std::vector<fs::path> files;
  for (int i = 0; i < 5; ++i) {
    files.push_back(tmp.path() / ("F" + std::to_string(i) + ".NEF"));
    write_file(files.back(), "raw");
  }
  // Ten minutes is far longer than the test runs, so no write settles by itself and flush alone
  // brings the files to disk.
  sidecars::Writer writer(host, std::chrono::minutes(10));
  XmpSidecarPrefs prefs{.enabled = true};
  // 200 ratings stepping over the five files; the last round rejects all.
  for (int i = 0; i < 200; ++i) {
    // Rounds 195 to 199 fall on files 0 to 4 by i % 5, so each file's fortieth and last rating is
    // a reject.
    RatingTag tag = i >= 195 ? RatingTag::Reject : (i % 2 ? RatingTag::Keep : RatingTag::Maybe);
    writer.queue({{files[i % 5].string(), MediaType::Raw, tag}}, prefs);
  }
  EXPECT_FALSE(fs::exists(tmp.path() / "F0.xmp"));  // nothing has settled yet
  writer.flush();
  // Five and not 200: each file kept one pending entry, replaced by every later rating.
  EXPECT_EQ(writer.files_written(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(stored_rating(tmp.path() / ("F" + std::to_string(i) + ".xmp")), "-1");
}

// Starts each test with a scanned folder of three RAW files and one JPEG, all still unrated. Tests
// name a photo by its file name and ids_ gives the asset id the commands want.
class RatingSidecarsTest : public testing::LibraryTest {
 protected:
  void SetUp() override {
    card_ = make_dir("card");
    for (const char* name : {"A.CR2", "B.CR2", "C.CR2"}) write_file(card_ / name, "raw");
    write_file(card_ / "D.JPG", testing::jpeg_bytes());
    folder_ = scan_folder(card_);
    for (const Json& asset : assets(folder_)) ids_[asset["fileName"]] = asset["id"];
  }
  // Loads the stored preferences and changes one entry, so the rest are saved back as they were.
  void sidecars_on(bool include_jpeg = false) {
    Json prefs = ok("load_preferences");
    prefs["xmp_sidecars"] = Json{{"enabled", true}, {"include_jpeg", include_jpeg}};
    ok("save_preferences", Json{{"preferences", prefs}});
  }
  // Asks the database directly, so the check does not depend on what a command answers.
  std::string rating(const std::string& name) {
    return scalar("SELECT rating_tag FROM photo_assets WHERE id = ?1", {ids_[name]});
  }

  fs::path card_;
  std::string folder_;
  std::map<std::string, std::string> ids_;
};

TEST_F(RatingSidecarsTest, CommittedRatingsReachTheSidecarsOnlyWhenTheyAreOn) {
  ok("set_asset_rating", Json{{"assetId", ids_["A.CR2"]}, {"ratingTag", "keep"}});
  // Without the flush a missing file would prove nothing, as a queued write might still be
  // settling.
  core_.sidecar_writer->flush();
  EXPECT_FALSE(fs::exists(card_ / "A.xmp"));

  sidecars_on();
  // A already has this keep, from before sidecars were on; setting it again still has to write the
  // sidecar.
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
  // Replaces A's pending keep, so A fails once and the count below is 3 instead of 4.
  ok("set_asset_rating", Json{{"assetId", ids_["A.CR2"]}, {"ratingTag", "maybe"}});
  core_.sidecar_writer->flush();

  EXPECT_EQ(rating("A.CR2"), "maybe");
  EXPECT_EQ(rating("C.CR2"), "reject");
  EXPECT_EQ(core_.sidecar_writer->files_failed(), 3);  // A's two ratings coalesced
  // All three failures lie in one folder, and the writer emits the event for the first batch of a
  // folder that fails.
  ASSERT_EQ(events("sidecar://failed").size(), 1u);
  EXPECT_EQ(events("sidecar://failed")[0]["folder"], card_.string());
  EXPECT_TRUE(logged("XMP sidecars cannot be written in " + card_.string()));
  for (const char* stem : {"A", "B", "C"}) EXPECT_TRUE(fs::is_directory(card_ / (std::string(stem) + ".xmp")));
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

// The property is placed as an attribute of rdf:Description, so it must be written in the form
// name="value".
void write_sidecar(const fs::path& path, const std::string& property) {
  write_file(path, R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF )"
                   R"(xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description rdf:about="" )"
                   R"(xmlns:xmp="http://ns.adobe.com/xap/1.0/" )" + property + "/></rdf:RDF></x:xmpmeta>");
}

TEST_F(RatingSidecarsTest, TheScanTakesSidecarRatingsButNeverReplacesOneMadeHere) {
  ok("set_asset_rating", Json{{"assetId", ids_["B.CR2"]}, {"ratingTag", "keep"}});
  ok("set_asset_rating", Json{{"assetId", ids_["C.CR2"]}, {"ratingTag", "keep"}});
  // C ends with no rating, but one that was set here. That sets it apart from A, which was not
  // rated at all, and must keep the scan from taking C's sidecar.
  ok("set_asset_rating", Json{{"assetId", ids_["C.CR2"]}, {"ratingTag", "none"}});
  write_sidecar(card_ / "A.xmp", R"(xmp:Rating="-1")");
  write_sidecar(card_ / "B.xmp", R"(xmp:Label="Yellow")");
  write_sidecar(card_ / "C.xmp", R"(xmp:Rating="1")");
  // No RAW file has the stem D, so this is the JPEG's sidecar. Its document type makes it
  // unreadable for the app, and the scan has to go on regardless.
  write_file(card_ / "D.xmp", "<!DOCTYPE x [<!ENTITY e \"e\">]><x/>");

  ok("start_folder_scan", Json{{"folderId", folder_}});
  EXPECT_EQ(rating("A.CR2"), "reject");
  EXPECT_EQ(rating("B.CR2"), "keep");
  EXPECT_EQ(rating("C.CR2"), "none");
  EXPECT_EQ(rating("D.JPG"), "none");
  EXPECT_TRUE(logged("Sidecar passed by: " + (card_ / "D.xmp").string()));
  // Only A counts: B and C were rated here, and D's sidecar was refused.
  EXPECT_EQ(events("scan://completed").back()["ratings_from_sidecars"], 1);
  // Two fits A and B, the photos whose rating is not none.
  EXPECT_EQ(folder(folder_)["processedCount"], 2);

  ok("start_folder_scan", Json{{"folderId", folder_}});
  // A now has a rating, so the unchanged sidecar is not taken a second time.
  EXPECT_EQ(events("scan://completed").back()["ratings_from_sidecars"], 0);
}

}  // namespace
}  // namespace loupewise
