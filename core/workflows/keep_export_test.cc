// Keep export through the dispatcher: real library folders, real copies.
#include "workflows/keep_export.h"

#include <sys/stat.h>

#include <fstream>
#include <future>
#include <ranges>

#include "library/library_test_support.h"
#include "testing/tmpfs_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;
using testing::jpeg_bytes;
using testing::rating_pairs;
using testing::write_file;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class KeepExportTest : public testing::LibraryTest {
 protected:
  // Scans `names` (JPEG files whose contents end in their own names) in a
  // new folder and rates the ones in `keeps` keep, the others reject.
  std::string rated_folder(const std::string& dir_name, const std::vector<std::string>& names,
                           const std::vector<std::string>& keeps) {
    dir_ = make_dir(dir_name);
    for (const std::string& name : names) write_file(dir_ / name, jpeg_bytes(32) + name);
    std::string id = scan_folder(dir_);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const Json& a : assets(id)) {
      std::string name = a["fileName"];
      bool keep = std::ranges::find(keeps, name) != keeps.end();
      pairs.emplace_back(a["id"], keep ? "keep" : "reject");
      ids_[name] = a["id"];
    }
    EXPECT_EQ(pairs.size(), names.size());
    ok("set_asset_ratings_batch", {{"ratings", rating_pairs(pairs)}});
    return id;
  }
  Json export_to(const std::string& folder_id, const fs::path& target) {
    return ok("export_keep_photos", {{"folderId", folder_id}, {"targetDir", target.string()}});
  }
  std::string preview_status(const std::string& name) {
    return scalar("SELECT preview_status FROM photo_assets WHERE id = ?1", {ids_[name]});
  }

  fs::path dir_;
  std::map<std::string, std::string> ids_;
};

TEST_F(KeepExportTest, CopiesTheKeepsIntoANewTargetAndMarksThemReady) {
  std::string id = rated_folder("shoot", {"a.jpg", "b.jpg", "gone.jpg", "no.jpg", "my \"best\"\nshot.jpg"},
                                {"a.jpg", "b.jpg", "gone.jpg", "my \"best\"\nshot.jpg"});
  fs::remove(dir_ / "gone.jpg");
  fs::path target = tmp_.path() / "out" / "deeper";

  EXPECT_EQ(export_to(id, target), 3);
  for (const char* name : {"a.jpg", "b.jpg", "my \"best\"\nshot.jpg"}) {
    EXPECT_EQ(read_file(target / name), read_file(dir_ / name)) << name;
    EXPECT_EQ(preview_status(name), "ready") << name;
  }
  EXPECT_FALSE(fs::exists(target / "no.jpg"));
  EXPECT_FALSE(fs::exists(target / "gone.jpg"));
  EXPECT_EQ(preview_status("gone.jpg"), "pending");
  EXPECT_EQ(preview_status("no.jpg"), "pending");

  EXPECT_TRUE(events("export://progress").empty());
  // A keep whose file is gone is a failure the page names, not a skip.
  auto completed = events("export://completed");
  ASSERT_EQ(completed.size(), 1u);
  const std::string gone = "File not found: " + (dir_ / "gone.jpg").string();
  EXPECT_EQ(completed[0], (Json{{"folder_id", id},
                                {"copied", 3},
                                {"skipped", 0},
                                {"already_there", 0},
                                {"renamed", 0},
                                {"total", 4},
                                {"failed_count", 1},
                                {"target_dir", target.string()},
                                {"first_error", "gone.jpg: " + gone},
                                {"failed_files", Json::array({{{"file_name", "gone.jpg"}, {"error", gone}}})}}));
  EXPECT_TRUE(logged("[loupewise_lib::commands::export_jobs][INFO] Export complete: 3 copied, 0 skipped, 1 failed to " +
                     target.string()));
  EXPECT_TRUE(logged("[WARN] Failed to copy " + (dir_ / "gone.jpg").string() + ": " + gone));
}

TEST_F(KeepExportTest, AFolderWhoseCardIsNotMountedIsAnErrorNotAnEmptyExport) {
  std::string id = rated_folder("card", {"a.jpg", "b.jpg"}, {"a.jpg", "b.jpg"});
  // The mount point stays, empty.
  for (const char* name : {"a.jpg", "b.jpg"}) fs::remove(dir_ / name);
  fs::path target = make_dir("card-out");
  EXPECT_EQ(error("export_keep_photos", {{"folderId", id}, {"targetDir", target.string()}}),
            "No keep photos found in " + dir_.string() + ": is the card or drive connected?");
  EXPECT_TRUE(events("export://completed").empty());
  EXPECT_TRUE(fs::is_empty(target));
}

TEST_F(KeepExportTest, AFullTargetDiskCountsEveryCopyThatFailedAndNamesWhy) {
  std::string why;
  auto disk = testing::Tmpfs::mount(tmp_.path() / "small-disk", 96 * 1024, why);
  if (!disk) GTEST_SKIP() << why;
  std::vector<std::string> names;
  for (int i = 0; i < 6; ++i) names.push_back("big" + std::to_string(i) + ".jpg");
  std::string id = rated_folder("big", names, names);
  for (const auto& name : names) write_file(dir_ / name, jpeg_bytes(32) + std::string(40 * 1024, 'x') + name);

  const Json copied = export_to(id, disk->path());
  const Json completed = events("export://completed")[0];
  EXPECT_GE(copied, 1);
  EXPECT_EQ(completed["failed_count"], 6 - copied.get<int>());
  EXPECT_EQ(completed["skipped"], 0);
  EXPECT_TRUE(completed["first_error"].get<std::string>().ends_with(": No space left on device"))
      << completed["first_error"];
  EXPECT_EQ(completed["failed_files"].size(), 6u - copied.get<std::size_t>());
  // Only whole copies are there, under their own names.
  for (const auto& entry : fs::directory_iterator(disk->path()))
    EXPECT_EQ(read_file(entry.path()), read_file(dir_ / entry.path().filename())) << entry.path();
}

TEST_F(KeepExportTest, UnfinishedCopiesOfAnInterruptedExportAreRemovedByTheNext) {
  std::string id = rated_folder("again", {"a.jpg"}, {"a.jpg"});
  fs::path target = make_dir("again-out");
  write_file(target / ".loupewise-copy-0123456789abcdef.part", "half a RAW");
  write_file(target / ".loupewise-copy-notes.txt", "not ours");
  EXPECT_EQ(export_to(id, target), 1);
  EXPECT_FALSE(fs::exists(target / ".loupewise-copy-0123456789abcdef.part"));
  EXPECT_TRUE(fs::exists(target / ".loupewise-copy-notes.txt"));
  EXPECT_TRUE(logged("Removed 1 unfinished copies from " + target.string()));
}

TEST_F(KeepExportTest, FolderWithoutKeepsStillCreatesTheTarget) {
  std::string id = rated_folder("none kept", {"a.jpg"}, {});
  fs::path target = tmp_.path() / "empty-out";
  EXPECT_EQ(export_to(id, target), 0);
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(events("export://completed")[0], (Json{{"folder_id", id},
                                                   {"copied", 0},
                                                   {"skipped", 0},
                                                   {"already_there", 0},
                                                   {"renamed", 0},
                                                   {"total", 0},
                                                   {"failed_count", 0},
                                                   {"target_dir", target.string()},
                                                   {"first_error", nullptr},
                                                   {"failed_files", Json::array()}}));
}

TEST_F(KeepExportTest, TakenNamesAreNeverOverwritten) {
  std::string id = rated_folder("collide", {"same.jpg", "other.jpg"}, {"same.jpg", "other.jpg"});
  fs::path target = make_dir("delivery");
  write_file(target / "same.jpg", read_file(dir_ / "same.jpg"));  // exported before
  write_file(target / "other.jpg", "a different photo of another size");
  write_file(target / "other_copy.jpg", "yet another photo");
  const std::string foreign = read_file(target / "other.jpg");

  EXPECT_EQ(export_to(id, target), 1);
  EXPECT_EQ(read_file(target / "other.jpg"), foreign);
  EXPECT_EQ(read_file(target / "other_copy.jpg"), "yet another photo");
  EXPECT_EQ(read_file(target / "other_copy2.jpg"), read_file(dir_ / "other.jpg"));
  auto completed = events("export://completed")[0];
  EXPECT_EQ(completed["skipped"], 1);
  EXPECT_EQ(completed["already_there"], 1);
  EXPECT_EQ(completed["renamed"], 1);
}

TEST_F(KeepExportTest, SameNameFromThreeFoldersGivesThreeFilesAndNoMoreOnTheSecondRun) {
  fs::path target = make_dir("one-target");
  std::vector<std::pair<std::string, fs::path>> folders;
  for (const char* name : {"card-a", "card-b", "card-c"}) {
    std::string id = rated_folder(name, {"IMG.jpg"}, {"IMG.jpg"});
    write_file(dir_ / "IMG.jpg", jpeg_bytes(32) + "shot on " + name);  // three different photos
    folders.emplace_back(id, dir_);
  }
  for (const auto& [id, dir] : folders) EXPECT_EQ(export_to(id, target), 1);
  for (int run : {0, 1, 2}) EXPECT_EQ(events("export://completed")[run]["renamed"], run == 0 ? 0 : 1) << run;
  EXPECT_EQ(read_file(target / "IMG.jpg"), read_file(folders[0].second / "IMG.jpg"));
  EXPECT_EQ(read_file(target / "IMG_copy.jpg"), read_file(folders[1].second / "IMG.jpg"));
  EXPECT_EQ(read_file(target / "IMG_copy2.jpg"), read_file(folders[2].second / "IMG.jpg"));

  for (const auto& [id, dir] : folders) EXPECT_EQ(export_to(id, target), 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 3);
  for (const Json& completed : events("export://completed") | std::views::drop(3)) {
    EXPECT_EQ(completed["skipped"], 1);
    EXPECT_EQ(completed["already_there"], 1);
  }
}

TEST_F(KeepExportTest, SecondExportIntoTheSameTargetFindsEverythingThere) {
  std::string id = rated_folder("twice", {"a.jpg", "b.jpg"}, {"a.jpg", "b.jpg"});
  fs::path target = make_dir("twice-out");
  EXPECT_EQ(export_to(id, target), 2);
  EXPECT_EQ(export_to(id, target), 0);
  EXPECT_EQ(events("export://completed")[1]["skipped"], 2);
  EXPECT_EQ(events("export://completed")[1]["already_there"], 2);
  EXPECT_FALSE(fs::exists(target / "a_copy.jpg"));
}

TEST_F(KeepExportTest, ProgressEveryTenthAssetThatReachedTheCopy) {
  std::vector<std::string> names;
  for (int i = 0; i < 25; ++i) names.push_back("k" + std::to_string(100 + i) + ".jpg");
  std::string id = rated_folder("many", names, names);
  fs::path target = make_dir("many-out");
  EXPECT_EQ(export_to(id, target), 25);
  auto progress = events("export://progress");
  ASSERT_EQ(progress.size(), 2u);
  EXPECT_EQ(progress[0],
            (Json{{"folder_id", id},
                  {"copied", 10},
                  {"skipped", 0},
                  {"already_there", 0},
                  {"renamed", 0},
                  {"total", 25},
                  {"failed_count", 0}}));
  EXPECT_EQ(progress[1]["copied"], 20);

  // Every asset skipped before the copy step: no progress at all.
  EXPECT_EQ(export_to(id, target), 0);
  EXPECT_EQ(events("export://progress").size(), 2u);
}

TEST_F(KeepExportTest, FailedCopyIsLoggedAndCountedAsFailed) {
  std::string id = rated_folder("blocked", {"a.jpg", "b.jpg"}, {"a.jpg", "b.jpg"});
  fs::path target = make_dir("blocked-out");
  // A FIFO where the photo was: it exists, but is refused without waiting
  // for a writer.
  fs::remove(dir_ / "a.jpg");
  ASSERT_EQ(::mkfifo((dir_ / "a.jpg").c_str(), 0600), 0);

  EXPECT_EQ(export_to(id, target), 1);
  EXPECT_EQ(events("export://completed")[0]["skipped"], 0);
  EXPECT_EQ(events("export://completed")[0]["failed_count"], 1);
  EXPECT_EQ(events("export://completed")[0]["first_error"], "a.jpg: Not a regular file");
  EXPECT_TRUE(logged("[WARN] Failed to copy " + (dir_ / "a.jpg").string() + ": Not a regular file"));
  EXPECT_EQ(preview_status("a.jpg"), "pending");
  EXPECT_EQ(preview_status("b.jpg"), "ready");
  EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 1);
}

// The copies run without the catalogue lock: a rating sent while the export
// is paused between two copies is answered before the export goes on.
TEST_F(KeepExportTest, RatingIsAnsweredWhileTheExportIsRunning) {
  std::vector<std::string> names;
  for (int i = 0; i < 15; ++i) names.push_back("k" + std::to_string(100 + i) + ".jpg");
  std::string id = rated_folder("long", names, names);
  fs::path target = make_dir("long-out");

  std::future<Outcome> rating;
  bool answered_during_export = false;
  host_.on_event = [&](const std::string& event, const Json&) {
    if (event != "export://progress" || rating.valid()) return;
    rating = std::async(std::launch::async, [&] {
      return invoke("set_asset_ratings_batch", {{"ratings", rating_pairs({{ids_["k114.jpg"], "reject"}})}});
    });
    // Only a guard against waiting forever: a rating blocked by the export
    // would answer once the export is done.
    answered_during_export = rating.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  };
  EXPECT_EQ(export_to(id, target), 15);
  host_.on_event = nullptr;

  ASSERT_TRUE(rating.valid());
  EXPECT_TRUE(answered_during_export) << "the rating waited for the export to finish";
  EXPECT_TRUE(rating.get().ok);
  // The export copies the list it read at its start.
  EXPECT_TRUE(fs::exists(target / "k114.jpg"));
  EXPECT_EQ(scalar("SELECT rating_tag FROM photo_assets WHERE id = ?1", {ids_["k114.jpg"]}), "reject");
}

TEST_F(KeepExportTest, TargetThatCannotBeCreatedFailsBeforeCopying) {
  std::string id = rated_folder("nowhere", {"a.jpg"}, {"a.jpg"});
  fs::path file = tmp_.path() / "a-file";
  write_file(file, "in the way");
  for (const fs::path& target : {file, file / "sub", fs::path()}) {
    EXPECT_TRUE(error("export_keep_photos", {{"folderId", id}, {"targetDir", target.string()}})
                    .starts_with("Cannot create target dir: "))
        << target;
  }
  EXPECT_EQ(read_file(file), "in the way");
  EXPECT_EQ(preview_status("a.jpg"), "pending");
  EXPECT_TRUE(events("export://completed").empty());
}

// A backslash is an ordinary name character: the export copies that file,
// never the file of the same name in a subfolder its text would also name.
TEST_F(KeepExportTest, NameWithBackslashIsExportedAsItself) {
  std::string id = rated_folder("slashes", {"back\\slash.jpg"}, {"back\\slash.jpg"});
  make_dir("slashes/back");
  write_file(dir_ / "back" / "slash.jpg", "an unrelated file");
  fs::path target = make_dir("slashes-out");
  EXPECT_EQ(export_to(id, target), 1);
  EXPECT_EQ(read_file(target / "back\\slash.jpg"), jpeg_bytes(32) + "back\\slash.jpg");
  EXPECT_FALSE(fs::exists(target / "slash.jpg"));
}

// A kept RAW+JPEG (or RAW+HEIF) pair is one photo: rated once, it is
// exported as both files with their sidecars, or as the file the
// preference names.
TEST_F(KeepExportTest, AKeptPairIsExportedAsTheFilesThePreferenceNames) {
  struct Case {
    const char* pair_export;
    std::vector<std::string> files;
  };
  const std::vector<Case> cases = {
      {"both",
       {"IMG_1.CR2", "IMG_1.JPG", "IMG_1.JPG.xmp", "IMG_1.xmp", "IMG_2.JPG", "IMG_2.xmp", "IMG_3.CR3", "IMG_3.HEIC",
        "IMG_3.xmp"}},
      {"raw", {"IMG_1.CR2", "IMG_1.xmp", "IMG_2.JPG", "IMG_2.xmp", "IMG_3.CR3", "IMG_3.xmp"}},
      // A JPEG or HEIF takes every sidecar of its stem along.
      {"jpeg", {"IMG_1.JPG", "IMG_1.JPG.xmp", "IMG_1.xmp", "IMG_2.JPG", "IMG_2.xmp", "IMG_3.HEIC", "IMG_3.xmp"}},
  };
  dir_ = make_dir("shoot");
  write_file(dir_ / "IMG_1.CR2", "raw");
  write_file(dir_ / "IMG_1.JPG", jpeg_bytes());
  write_file(dir_ / "IMG_2.JPG", jpeg_bytes());
  write_file(dir_ / "IMG_3.CR3", "raw");
  write_file(dir_ / "IMG_3.HEIC", "heif");
  std::string id = scan_folder(dir_);
  Json prefs = ok("load_preferences");
  prefs["xmp_sidecars"] = Json{{"enabled", true}, {"include_jpeg", true}};
  ok("save_preferences", Json{{"preferences", prefs}});
  Json keeps = Json::array();
  for (const Json& photo : assets(id)) keeps.push_back(Json::array({photo["id"], "keep"}));
  ASSERT_EQ(keeps.size(), 3u) << "each pair is one item";
  ok("set_asset_ratings_batch", {{"ratings", keeps}});
  core_.sidecar_writer->flush();

  for (const Case& c : cases) {
    SCOPED_TRACE(c.pair_export);
    prefs["pair_export"] = c.pair_export;
    ok("save_preferences", Json{{"preferences", prefs}});
    const fs::path target = tmp_.path() / (std::string("out_") + c.pair_export);
    export_to(id, target);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(target)) files.push_back(entry.path().filename().string());
    std::ranges::sort(files);
    EXPECT_EQ(files, c.files);
  }
}

}  // namespace
}  // namespace loupewise
