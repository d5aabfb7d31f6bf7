// A RAW and a JPEG (or a HEIF) of one stem in one folder are one photo: one item in the
// list with its partner named, one in the counts, the RAW's EXIF, and one
// rating for both files (rows and sidecars); the files stay separate rows.
#include <cctype>
#include <map>

#include "library/library_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;
using testing::jpeg_bytes;
using testing::rating_pairs;
using testing::write_file;

class PhotoPairsTest : public testing::LibraryTest {
 protected:
  // Scans a folder of the given files (JPEGs get JPEG bytes) and indexes
  // their ids by file name.
  std::string scan(const std::vector<std::string>& names) {
    dir_ = make_dir("shoot");
    for (const std::string& name : names) {
      std::string ext = fs::path(name).extension().string();
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      write_file(dir_ / name, ext == ".png" ? testing::png_bytes() : ext.starts_with(".jp") ? jpeg_bytes() : "raw");
    }
    std::string folder = scan_folder(dir_);
    const std::string rows = scalar("SELECT COUNT(*) FROM photo_assets WHERE folder_id = ?1", {folder});
    EXPECT_EQ(rows, std::to_string(names.size())) << "every file keeps its row";
    for (const std::string& name : names)
      ids_[name] = scalar("SELECT id FROM photo_assets WHERE file_name = ?1", {name});
    return folder;
  }
  std::string column(const std::string& name, const std::string& col) {
    return scalar("SELECT " + col + " FROM photo_assets WHERE id = ?1", {ids_[name]});
  }

  fs::path dir_;
  std::map<std::string, std::string> ids_;
};

TEST_F(PhotoPairsTest, OneRawAndOneJpegOrHeifOfAStemAreOneItem) {
  std::string folder = scan({
      "IMG_0001.CR2", "IMG_0001.JPG",                  // a pair
      "IMG_0002.nef", "IMG_0002.JPEG",                 // extensions in any case
      "img_0003.CR3", "IMG_0003.jpg",                  // stems in any case
      "IMG_0004.CR2", "IMG_0004.NEF",                  // two RAWs: two photos
      "IMG_0005.JPG",                                  // a JPEG alone
      "IMG_0006.CR2", "IMG_0006.JPG", "IMG_0006.png",  // a PNG beside a pair stays a photo of its own
      "IMG_0007.CR3", "IMG_0007.HEIC",                 // RAW+HEIF
      "img_0008.arw", "IMG_0008.heif",                 // RAW+HEIF, any case
      "IMG_0009.CR3", "IMG_0009.HEIC", "IMG_0009.JPG",  // the JPEG is preferred; the HEIF stands alone
      "IMG_0010.CR3", "IMG_0010.heic", "IMG_0010.HEIF",  // two HEIFs: no pair
      "IMG_0011.CR2", "IMG_0011.NEF", "IMG_0011.JPG",  // two RAWs and a JPEG: no pair
      "IMG_0012.HEIC",                                 // a HEIF alone
  });
  // The item a photo shows as, and the extension of its other file.
  std::map<std::string, Json> items;
  for (const Json& asset : assets(folder)) items[asset["fileName"]] = asset["pairedExtension"];
  const std::map<std::string, Json> expected = {
      {"IMG_0001.JPG", "CR2"},    {"IMG_0002.JPEG", "nef"},  {"IMG_0003.jpg", "CR3"},
      {"IMG_0004.CR2", nullptr},  {"IMG_0004.NEF", nullptr}, {"IMG_0005.JPG", nullptr},
      {"IMG_0006.JPG", "CR2"},    {"IMG_0006.png", nullptr}, {"IMG_0007.HEIC", "CR3"},
      {"IMG_0008.heif", "arw"},   {"IMG_0009.JPG", "CR3"},   {"IMG_0009.HEIC", nullptr},
      {"IMG_0010.CR3", nullptr},  {"IMG_0010.heic", nullptr}, {"IMG_0010.HEIF", nullptr},
      {"IMG_0011.CR2", nullptr},  {"IMG_0011.NEF", nullptr}, {"IMG_0011.JPG", nullptr},
      {"IMG_0012.HEIC", nullptr},
  };
  EXPECT_EQ(items, expected);

  Json jpeg = ok("get_asset_detail", {{"assetId", ids_["IMG_0001.JPG"]}});
  EXPECT_EQ(jpeg["pairedAssetId"], ids_["IMG_0001.CR2"]);
  Json raw = ok("get_asset_detail", {{"assetId", ids_["IMG_0001.CR2"]}});
  EXPECT_EQ(raw["pairedAssetId"], ids_["IMG_0001.JPG"]);
  EXPECT_EQ(raw["pairedExtension"], "JPG");
  EXPECT_EQ(ok("get_asset_detail", {{"assetId", ids_["IMG_0007.CR3"]}})["pairedAssetId"], ids_["IMG_0007.HEIC"]);

  const Json counts = ok("get_rating_counts", {{"folderId", folder}});
  EXPECT_EQ(counts["all"], 19);
  EXPECT_EQ(counts["pairs"], 7);
  EXPECT_EQ(LibraryTest::folder(folder)["totalCount"], 19);
}

TEST_F(PhotoPairsTest, ARatingOfAHeifGoesToItsRaw) {
  scan({"IMG_0001.CR3", "IMG_0001.HEIC"});
  ok("set_asset_rating", {{"assetId", ids_["IMG_0001.HEIC"]}, {"ratingTag", "keep"}});
  EXPECT_EQ(column("IMG_0001.CR3", "rating_tag"), "keep");
}

TEST_F(PhotoPairsTest, APairShowsTheExifOfItsRaw) {
  std::string folder = scan({"IMG_0001.CR2", "IMG_0001.JPG", "IMG_0002.JPG"});
  exec("INSERT OR REPLACE INTO exif_metadata (asset_id, camera_model) VALUES ('" + ids_["IMG_0001.CR2"] +
       "', 'from the raw'), ('" + ids_["IMG_0001.JPG"] + "', 'from the jpeg'), ('" + ids_["IMG_0002.JPG"] +
       "', 'alone')");
  EXPECT_EQ(ok("get_exif_metadata", {{"assetId", ids_["IMG_0001.JPG"]}})["cameraModel"], "from the raw");
  EXPECT_EQ(ok("get_exif_metadata", {{"assetId", ids_["IMG_0002.JPG"]}})["cameraModel"], "alone");
  // Before the RAW is read, the JPEG's own.
  exec("DELETE FROM exif_metadata WHERE asset_id = '" + ids_["IMG_0001.CR2"] + "'");
  EXPECT_EQ(ok("get_exif_metadata", {{"assetId", ids_["IMG_0001.JPG"]}})["cameraModel"], "from the jpeg");
}

TEST_F(PhotoPairsTest, ARatingOfEitherFileGoesToBoth) {
  std::string folder = scan({"IMG_0001.CR2", "IMG_0001.JPG", "IMG_0002.CR2", "IMG_0002.CR3"});
  ok("set_asset_ratings_batch", {{"ratings", rating_pairs({{ids_["IMG_0001.JPG"], "keep"}})}});
  EXPECT_EQ(column("IMG_0001.CR2", "rating_tag"), "keep");
  EXPECT_EQ(column("IMG_0001.JPG", "rating_tag"), "keep");
  ok("set_asset_rating", {{"assetId", ids_["IMG_0001.CR2"]}, {"ratingTag", "reject"}});
  EXPECT_EQ(column("IMG_0001.JPG", "rating_tag"), "reject");
  ok("set_asset_stars_batch", {{"stars", Json::array({Json::array({ids_["IMG_0001.JPG"], 4})})}});
  ok("set_asset_labels_batch", {{"labels", Json::array({Json::array({ids_["IMG_0001.JPG"], "red"})})}});
  EXPECT_EQ(column("IMG_0001.CR2", "stars"), "4");
  EXPECT_EQ(column("IMG_0001.CR2", "color_label"), "red");

  // Two RAWs of one stem are two photos: each keeps its own rating.
  ok("set_asset_rating", {{"assetId", ids_["IMG_0002.CR2"]}, {"ratingTag", "keep"}});
  EXPECT_EQ(column("IMG_0002.CR3", "rating_tag"), "none");

  // The folder counts photos: three, one of them rated.
  EXPECT_EQ(LibraryTest::folder(folder)["totalCount"], 3);
  EXPECT_EQ(LibraryTest::folder(folder)["processedCount"], 2);
  EXPECT_EQ(events("ratings://changed").back()["folders"][0]["processed_count"], 2);

  // The change names both files of the pair.
  const Json changed = events("ratings://changed").at(2);
  EXPECT_NE(changed.dump().find(ids_["IMG_0001.CR2"]), std::string::npos) << changed.dump();
  EXPECT_NE(changed.dump().find(ids_["IMG_0001.JPG"]), std::string::npos) << changed.dump();
  const Json counts = ok("get_rating_counts", {{"folderId", folder}});
  EXPECT_EQ(counts["all"], 3);
  EXPECT_EQ(counts["reject"], 1);
  EXPECT_EQ(counts["keep"], 1);
}

TEST_F(PhotoPairsTest, ARatedPairWritesBothSidecars) {
  scan({"IMG_0001.CR2", "IMG_0001.JPG"});
  Json prefs = ok("load_preferences");
  prefs["xmp_sidecars"] = Json{{"enabled", true}, {"include_jpeg", true}};
  ok("save_preferences", Json{{"preferences", prefs}});
  ok("set_asset_ratings_batch", {{"ratings", rating_pairs({{ids_["IMG_0001.JPG"], "keep"}})}});
  core_.sidecar_writer->flush();
  std::vector<std::string> written;
  for (const auto& entry : fs::directory_iterator(dir_))
    if (entry.path().extension() == ".xmp") written.push_back(entry.path().filename().string());
  std::ranges::sort(written);
  EXPECT_EQ(written, (std::vector<std::string>{"IMG_0001.JPG.xmp", "IMG_0001.xmp"}));
  EXPECT_EQ(core_.sidecar_writer->files_written(), 2);
}

TEST_F(PhotoPairsTest, WithThePreferenceOffEachFileIsAPhotoOfItsOwn) {
  std::string folder = scan({"IMG_0001.CR2", "IMG_0001.JPG"});
  Json prefs = ok("load_preferences");
  prefs["pairs_as_one"] = false;
  ok("save_preferences", Json{{"preferences", prefs}});
  Json items = assets(folder);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0]["pairedAssetId"], nullptr);
  ok("set_asset_rating", {{"assetId", ids_["IMG_0001.JPG"]}, {"ratingTag", "keep"}});
  EXPECT_EQ(column("IMG_0001.CR2", "rating_tag"), "none");
  EXPECT_EQ(ok("get_rating_counts", {{"folderId", folder}})["all"], 2);
}

}  // namespace
}  // namespace loupewise
