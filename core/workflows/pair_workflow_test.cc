#include <gtest/gtest.h>
#include <unistd.h>

#include "workflows/workflow_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

class PairWorkflowTest : public testing::WorkflowTest {
 protected:
  void SetUp() override {
    WorkflowTest::SetUp();
    raw_ = dir("raw");
    jpeg_ = dir("jpeg");
  }

  Outcome scan(const std::string& direction) { return scan(raw_.string(), jpeg_.string(), direction); }
  Outcome scan(const std::string& raw, const std::string& jpeg, const std::string& direction) {
    return invoke("scan_pair_matches", Json{{"rawDir", raw}, {"jpegDir", jpeg}, {"direction", direction}});
  }
  // stem → status of each item, in item order.
  static std::vector<std::pair<std::string, std::string>> statuses(const Json& result) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& item : result["items"]) out.emplace_back(item["stem"], item["status"]);
    return out;
  }
  using Statuses = std::vector<std::pair<std::string, std::string>>;

  fs::path raw_, jpeg_;
};

TEST_F(PairWorkflowTest, ScansInBothDirections) {
  write_file(jpeg_ / "IMG_1.jpg", "j1");
  write_file(jpeg_ / "IMG_2.jpg", "j2");
  write_file(raw_ / "IMG_1.CR3", "r1");
  write_file(raw_ / "IMG_3.NEF", "r3");

  auto to_raw = scan("jpeg_to_raw");
  ASSERT_TRUE(to_raw.ok) << to_raw.value.dump();
  EXPECT_EQ(to_raw.value, (Json{{"direction", "jpeg_to_raw"},
                                {"rawDir", raw_.string()},
                                {"jpegDir", jpeg_.string()},
                                {"matchedCount", 1},
                                {"missingCount", 1},
                                {"totalReference", 2},
                                {"items",
                                 {{{"stem", "img_1"},
                                   {"status", "matched"},
                                   {"referencePath", (jpeg_ / "IMG_1.jpg").string()},
                                   {"referenceName", "IMG_1.jpg"},
                                   {"matchPath", (raw_ / "IMG_1.CR3").string()},
                                   {"matchName", "IMG_1.CR3"}},
                                  {{"stem", "img_2"},
                                   {"status", "missing"},
                                   {"referencePath", (jpeg_ / "IMG_2.jpg").string()},
                                   {"referenceName", "IMG_2.jpg"},
                                   {"matchPath", nullptr},
                                   {"matchName", nullptr}}}}}));
  EXPECT_TRUE(logged("[loupewise_lib::commands::pair_workflow][INFO] Pair scan (jpeg_to_raw): 1 matched, 1 missing of 2"));

  auto to_jpeg = scan("raw_to_jpeg");
  EXPECT_EQ(statuses(to_jpeg.value), (Statuses{{"img_1", "matched"}, {"img_3", "missing"}}));
  EXPECT_EQ(to_jpeg.value["items"][0]["referenceName"], "IMG_1.CR3");
  EXPECT_EQ(to_jpeg.value["items"][0]["matchName"], "IMG_1.jpg");
}

TEST_F(PairWorkflowTest, KeysSuffixesAndWhatIsCollected) {
  // Edit suffixes are removed case-sensitively; keys sort in byte order, so
  // the non-ASCII key comes last.
  for (const char* name : {"IMG_1-edit.JPG", "IMG_2_final_edited.jpeg", "IMG_3_EDITED.jpg", "b.jfif",
                           "A.jpe", "\xC3\x89T\xC3\x89_01.JPG"})
    write_file(jpeg_ / name, "j");
  for (const char* name : {"IMG_1.cr3", "IMG_2.ARW", "IMG_3.dng", "a.orf", "b.raf", "\xC3\xA9t\xC3\xA9_01.cr3"})
    write_file(raw_ / name, "r");
  // Not collected: another extension, a RAW type the pairing does not know,
  // a sub-folder's files, a link to a RAW file, a folder named like a RAW.
  write_file(raw_ / "c.TIF", "x");
  write_file(raw_ / "d.k25", "x");
  write_file(raw_ / "sub" / "e.cr3", "x");
  write_file(tmp_.path() / "elsewhere" / "f.cr3", "x");
  fs::create_symlink(tmp_.path() / "elsewhere" / "f.cr3", raw_ / "f.cr3");
  fs::create_directories(raw_ / "g.nef");

  auto result = scan("raw_to_jpeg");
  ASSERT_TRUE(result.ok) << result.value.dump();
  EXPECT_EQ(statuses(result.value), (Statuses{{"a", "matched"},
                                              {"b", "matched"},
                                              {"img_1", "matched"},
                                              {"img_2", "matched"},
                                              {"img_3", "missing"},
                                              {"\xC3\xA9t\xC3\xA9_01", "matched"}}));
  EXPECT_EQ(result.value["items"][5]["matchName"], "\xC3\x89T\xC3\x89_01.JPG");
  EXPECT_EQ(result.value["totalReference"], 6);
}

TEST_F(PairWorkflowTest, NamesThatAreNotValidUtf8AreLeftOutAndLogged) {
  // Their lossy texts would both read "caf\uFFFD.jpg" and pair with the RAW
  // file that really has that name.
  write_file(jpeg_ / "caf\xE9.jpg", "j1");
  write_file(jpeg_ / "caf\xE8.jpg", "j2");
  write_file(jpeg_ / "ok.jpg", "j3");
  write_file(raw_ / "caf\xEF\xBF\xBD.cr3", "r1");
  write_file(raw_ / "ok.cr3", "r2");

  auto to_raw = scan("jpeg_to_raw");
  ASSERT_TRUE(to_raw.ok) << to_raw.value.dump();
  EXPECT_EQ(statuses(to_raw.value), (Statuses{{"ok", "matched"}}));
  for (const char* name : {"caf\\xE9.jpg", "caf\\xE8.jpg"})
    EXPECT_TRUE(logged("[loupewise_lib::commands::pair_workflow][WARN] Skipped a file whose name is not valid UTF-8: " +
                       (jpeg_ / name).string()))
        << name;

  auto to_jpeg = scan("raw_to_jpeg");
  EXPECT_EQ(statuses(to_jpeg.value), (Statuses{{"caf\xEF\xBF\xBD", "missing"}, {"ok", "matched"}}));
}

TEST_F(PairWorkflowTest, LaterListedFileStandsForItsKey) {
  write_file(jpeg_ / "IMG_1.jpg", "plain");
  write_file(jpeg_ / "IMG_1_edited.jpg", "edited");
  write_file(raw_ / "IMG_1.CR3", "r");
  std::string last_listed;
  for (const auto& entry : fs::directory_iterator(jpeg_)) last_listed = entry.path().filename().string();

  auto result = scan("jpeg_to_raw");
  EXPECT_EQ(result.value["totalReference"], 1);
  EXPECT_EQ(result.value["items"][0]["referenceName"], last_listed);
}

TEST_F(PairWorkflowTest, RefusesBadArgumentsInOrder) {
  fs::path file = tmp_.path() / "file.jpg";
  write_file(file, "x");
  const std::string raw = raw_.string(), jpeg = jpeg_.string(), missing = (tmp_.path() / "nope").string();
  fs::path upper = dir("RAW");
  struct Case {
    std::string raw, jpeg, direction, error;
  } cases[] = {
      {missing, jpeg, "JPEG_TO_RAW", "RAW directory not found"},
      {file.string(), jpeg, "jpeg_to_raw", "RAW directory not found"},
      {raw, missing, "nope", "JPEG directory not found"},
      {raw, raw, "nope", "Directories must be different"},
      {raw, raw + "/", "jpeg_to_raw", "Directories must be different"},
      {raw + "/", raw + "//.", "raw_to_jpeg", "Directories must be different"},
      {raw, jpeg, "JPEG_TO_RAW", "Invalid direction"},
      {raw, jpeg, "", "Invalid direction"},
      {upper.string(), raw, "", "Invalid direction"},  // paths differing in case are different
  };
  for (const auto& c : cases) {
    auto out = scan(c.raw, c.jpeg, c.direction);
    ASSERT_FALSE(out.ok) << c.raw << " " << c.jpeg << " " << c.direction;
    EXPECT_EQ(out.value, c.error) << c.raw << " " << c.jpeg << " " << c.direction;
  }
}

TEST_F(PairWorkflowTest, UnlistableDirectoryIsAWalkError) {
  if (geteuid() == 0) GTEST_SKIP() << "root can list any directory";
  fs::permissions(raw_, fs::perms::owner_write | fs::perms::owner_exec);
  auto out = scan("jpeg_to_raw");
  fs::permissions(raw_, fs::perms::owner_all);
  ASSERT_FALSE(out.ok);
  EXPECT_TRUE(out.value.get<std::string>().starts_with("Walk error: ")) << out.value;
}

// ---- copy_matched_files ----

TEST_F(PairWorkflowTest, CopySplitsIntoCopiedSkippedAndFailed) {
  fs::path target = tmp_.path() / "out" / "new folder";
  write_file(raw_ / "IMG 1 \"quoted\".CR3", "raw one");
  write_file(raw_ / "\xC3\xA9t\xC3\xA9_01.cr3", "raw two");
  write_file(raw_ / "IMG_3.CR3", "raw three");
  write_file(target / "IMG_3.CR3", "another photo");  // taken by other bytes: copied beside it
  write_file(raw_ / "IMG_4.CR3", "raw four");
  fs::create_symlink(tmp_.path() / "outside.CR3", target / "IMG_4.CR3");  // dangling link in the target
  write_file(raw_ / "IMG_5.CR3", "raw five");
  write_file(target / "IMG_5.CR3", "raw five");  // copied before
  std::vector<std::string> paths{(raw_ / "IMG 1 \"quoted\".CR3").string(),
                                 (raw_ / "\xC3\xA9t\xC3\xA9_01.cr3").string(),
                                 (raw_ / "IMG_3.CR3").string(),
                                 (raw_ / "IMG_4.CR3").string(),
                                 (raw_ / "IMG_5.CR3").string(),
                                 (raw_ / "removed since the scan.CR3").string(),
                                 raw_.string(),
                                 ""};

  auto out = invoke("copy_matched_files", Json{{"filePaths", paths}, {"targetDir", target.string()}});
  ASSERT_TRUE(out.ok) << out.value.dump();
  // The answer names why the first failed.
  EXPECT_EQ(out.value, (Json{{"copied", 4},
                             {"skipped", 1},
                             {"failed", 3},
                             {"renamed", 2},
                             {"firstError", "removed since the scan.CR3: File not found"},
                             {"targetDir", target.string()}}));
  EXPECT_EQ(read_file(target / "IMG 1 \"quoted\".CR3"), "raw one");
  EXPECT_EQ(read_file(target / "\xC3\xA9t\xC3\xA9_01.cr3"), "raw two");
  EXPECT_EQ(read_file(target / "IMG_3.CR3"), "another photo");
  EXPECT_EQ(read_file(target / "IMG_3_copy.CR3"), "raw three");
  EXPECT_EQ(read_file(target / "IMG_4_copy.CR3"), "raw four");
  EXPECT_FALSE(fs::exists(tmp_.path() / "outside.CR3"));
  EXPECT_TRUE(logged("[loupewise_lib::commands::pair_workflow][INFO] Copy matched files: 4 copied, 1 skipped, "
                     "3 failed \xE2\x86\x92 " + target.string()));

  // Again: every copy is found where the first run put it.
  auto again = invoke("copy_matched_files", Json{{"filePaths", paths}, {"targetDir", target.string()}});
  EXPECT_EQ(again.value["copied"], 0);
  EXPECT_EQ(again.value["skipped"], 5);
}

TEST_F(PairWorkflowTest, UnreadableSourceFailsWithAWarning) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  write_file(raw_ / "IMG_1.CR3", "raw");
  fs::permissions(raw_ / "IMG_1.CR3", fs::perms::none);
  fs::path target = tmp_.path() / "out";
  auto out = invoke("copy_matched_files",
                    Json{{"filePaths", {(raw_ / "IMG_1.CR3").string()}}, {"targetDir", target.string()}});
  EXPECT_EQ(out.value["failed"], 1);
  EXPECT_TRUE(logged("[loupewise_lib::commands::pair_workflow][WARN] Failed to copy " + (raw_ / "IMG_1.CR3").string()));
  EXPECT_FALSE(fs::exists(target / "IMG_1.CR3"));
}

TEST_F(PairWorkflowTest, NeedsNoCatalogue) {
  write_file(jpeg_ / "IMG_1.jpg", "j");
  write_file(raw_ / "IMG_1.CR3", "r");
  auto scanned = invoke_with_catalogue_locked(
      "scan_pair_matches", Json{{"rawDir", raw_.string()}, {"jpegDir", jpeg_.string()}, {"direction", "jpeg_to_raw"}});
  EXPECT_EQ(scanned.value["matchedCount"], 1);
  auto copied = invoke_with_catalogue_locked(
      "copy_matched_files",
      Json{{"filePaths", {(raw_ / "IMG_1.CR3").string()}}, {"targetDir", (tmp_.path() / "out").string()}});
  EXPECT_EQ(copied.value["copied"], 1);
}

TEST_F(PairWorkflowTest, CopyRefusesATargetThatIsAFile) {
  write_file(raw_ / "IMG_1.CR3", "raw");
  fs::path blocker = tmp_.path() / "blocker";
  write_file(blocker, "keep me");
  auto out = invoke("copy_matched_files",
                    Json{{"filePaths", {(raw_ / "IMG_1.CR3").string()}}, {"targetDir", blocker.string()}});
  ASSERT_FALSE(out.ok);
  EXPECT_TRUE(out.value.get<std::string>().starts_with("Cannot create target dir: ")) << out.value;
  EXPECT_EQ(read_file(blocker), "keep me");
}

}  // namespace
}  // namespace loupewise
