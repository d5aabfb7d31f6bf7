// Finding the folders with photos below a folder that holds none (a memory
// card's DCIM layout), on real folders.
#include <sys/stat.h>

#include "library/library_test_support.h"
#include "library/photo_subfolders.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;
using testing::jpeg_bytes;

using PhotoSubfoldersTest = testing::LibraryTest;

// Writes `bytes` to `path`, making the folders on the way.
void write_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  testing::write_file(path, bytes);
}

TEST_F(PhotoSubfoldersTest, FindsTheFoldersWithPhotosDownToThreeLevelsInPathOrder) {
  fs::path card = make_dir("card");
  write_file(card / "DCIM" / "101CANON" / "IMG_0101.CR3", "x");
  write_file(card / "DCIM" / "100CANON" / "IMG_0001.JPG", jpeg_bytes());
  write_file(card / "DCIM" / "100CANON" / "IMG_0001.CR3", "x");
  write_file(card / "DCIM" / "100CANON" / "notes.txt", "x");
  write_file(card / "DCIM" / "102CANON" / "clip.mp4", "x");              // no photo: not offered
  write_file(card / "DCIM" / ".thumbnails" / "IMG_0001.JPG", jpeg_bytes());  // hidden: not entered
  write_file(card / "PRIVATE" / "a" / "b" / "c" / "deep.jpg", jpeg_bytes());   // four levels down: too deep
  write_file(card / "MISC" / "level3" / "x.nef", "x");
  write_file(card / "card.txt", "x");
  fs::create_directory_symlink(card / "DCIM" / "100CANON", card / "link");  // links are not followed

  Json found = ok("find_photo_subfolders", {{"path", card.string()}});
  EXPECT_EQ(found["rootPhotoCount"], 0);
  EXPECT_EQ(found["folders"],
            (Json{{{"path", (card / "DCIM" / "100CANON").string()}, {"displayName", "100CANON"}, {"photoCount", 2}},
                  {{"path", (card / "DCIM" / "101CANON").string()}, {"displayName", "101CANON"}, {"photoCount", 1}},
                  {{"path", (card / "MISC" / "level3").string()}, {"displayName", "level3"}, {"photoCount", 1}}}));
  EXPECT_EQ(found["unreadable"], Json::array());

  // The DCIM folder itself is two levels closer to the photos.
  Json from_dcim = ok("find_photo_subfolders", {{"path", (card / "DCIM").string()}});
  EXPECT_EQ(from_dcim["folders"].size(), 2u);
}

TEST_F(PhotoSubfoldersTest, CountsTheRootOwnPhotosAndFolderWithNothingFindsNothing) {
  fs::path shoot = make_dir("shoot");
  write_file(shoot / "a.jpg", jpeg_bytes());
  write_file(shoot / "raw" / "a.nef", "x");
  Json found = ok("find_photo_subfolders", {{"path", shoot.string()}});
  EXPECT_EQ(found["rootPhotoCount"], 1);
  EXPECT_EQ(found["folders"].size(), 1u);

  fs::path empty = make_dir("empty");
  EXPECT_EQ(ok("find_photo_subfolders", {{"path", empty.string()}}),
            (Json{{"rootPhotoCount", 0}, {"folders", Json::array()}, {"unreadable", Json::array()}}));
}

// A folder that cannot be looked into is named with why; the others are
// still found. A name that is not valid UTF-8 can be tested as any user, a
// folder without read permission only when the test is not root.
TEST_F(PhotoSubfoldersTest, UnreadableSubfoldersAreNamedAndTheRestIsStillFound) {
  fs::path card = make_dir("card");
  write_file(card / "DCIM" / "100CANON" / "IMG_1.JPG", jpeg_bytes());
  write_file(card / "DCIM" / "bad\xFFname" / "IMG_2.JPG", jpeg_bytes());
  const bool root = geteuid() == 0;
  fs::path locked = card / "DCIM" / "101CANON";
  write_file(locked / "IMG_3.JPG", jpeg_bytes());
  if (!root) fs::permissions(locked, fs::perms::none);

  Json found = ok("find_photo_subfolders", {{"path", card.string()}});
  if (!root) fs::permissions(locked, fs::perms::owner_all);
  ASSERT_EQ(found["folders"].size(), root ? 2u : 1u) << found.dump();
  EXPECT_EQ(found["folders"][0]["displayName"], "100CANON");
  Json unreadable = found["unreadable"];
  ASSERT_EQ(unreadable.size(), root ? 1u : 2u) << found.dump();
  EXPECT_EQ(unreadable.back()["path"], (card / "DCIM").string() + "/bad\\xFFname");
  EXPECT_EQ(unreadable.back()["error"], "The folder name is not valid UTF-8");
  if (!root) {
    EXPECT_EQ(unreadable[0]["path"], locked.string());
    EXPECT_EQ(unreadable[0]["error"], "Permission denied");
  }
}

TEST_F(PhotoSubfoldersTest, ARootThatIsNoFolderIsRefused) {
  fs::path file = tmp_.path() / "photo.jpg";
  write_file(file, jpeg_bytes());
  for (const fs::path& path : {file, tmp_.path() / "gone"})
    EXPECT_EQ(error("find_photo_subfolders", {{"path", path.string()}}), "Not a directory: " + path.string());
}

}  // namespace
}  // namespace loupewise
