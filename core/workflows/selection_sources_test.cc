#include <gtest/gtest.h>

#include "catalog/db_state.h"
#include "workflows/workflow_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

class SelectionSourcesTest : public testing::WorkflowTest {
 protected:
  // A library folder row; its id is `id`.
  void add_folder(const std::string& id) {
    auto guard = core_.db->lock();
    sql::Statement insert(guard.get(),
                          "INSERT INTO library_folders (id, root_path, display_name, scan_status, created_at, "
                          "updated_at) VALUES (?1, ?2, ?1, 'ready', 'now', 'now')");
    ASSERT_TRUE(insert.bind(1, std::string_view(id)).bind(2, std::string_view((tmp_.path() / id).string())).run());
  }

  // An asset row as the folder scan stores it, with a file of `size` bytes
  // on disk unless `on_disk` is false. Returns the stored path.
  std::string add_asset(const std::string& folder_id, const std::string& file_name, std::int64_t size,
                        bool on_disk = true) {
    fs::path path = tmp_.path() / folder_id / file_name;
    if (on_disk) write_file(path, std::string(static_cast<std::size_t>(size), 'x'));
    std::string ext(file_name.substr(file_name.rfind('.') + 1));
    std::string lower_ext = ext;
    for (char& c : lower_ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string media = lower_ext == "jpg" ? "jpeg" : lower_ext == "png" ? "other" : "raw";
    auto guard = core_.db->lock();
    sql::Statement insert(guard.get(),
                          "INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, "
                          "extension, media_type, file_size, modified_at) "
                          "VALUES (?1, ?2, ?3, ?3, ?4, ?5, ?6, ?7, '2026-01-01T00:00:00')");
    const std::string id = "asset-" + std::to_string(++asset_count_), path_text = path.string();
    insert.bind(1, std::string_view(id)).bind(2, std::string_view(folder_id)).bind(3, std::string_view(path_text));
    insert.bind(4, std::string_view(file_name)).bind(5, std::string_view(ext)).bind(6, std::string_view(media));
    insert.bind(7, size);
    EXPECT_TRUE(insert.run());
    return path.string();
  }

  Json match(const Json& folder_id, const std::vector<std::string>& names) {
    auto out = invoke("match_selection_sources", Json{{"folderId", folder_id}, {"fileNames", names}});
    EXPECT_TRUE(out.ok) << out.value.dump();
    return out.value;
  }

  int asset_count_ = 0;
};

TEST_F(SelectionSourcesTest, ChoosesByExistenceFolderRankAndSize) {
  add_folder("work");
  add_folder("other");
  // RAW beats JPEG in the working folder.
  std::string cr3 = add_asset("work", "IMG_0042.CR3", 30);
  add_asset("work", "IMG_0042.JPG", 50);
  // The working folder beats RAW elsewhere.
  add_asset("other", "IMG_0043.NEF", 90);
  std::string jpg43 = add_asset("work", "IMG_0043.JPG", 10);
  // A RAW whose file is gone loses to a JPEG that exists.
  add_asset("work", "IMG_0044.CR3", 30, false);
  std::string jpg44 = add_asset("work", "IMG_0044.JPG", 20);
  // Nothing on disk: not found.
  add_asset("work", "IMG_0045.CR3", 30, false);
  add_asset("work", "IMG_0045.JPG", 20, false);
  // Same rank: the larger file; equal keys: the later row.
  add_asset("other", "IMG_0046.dng", 10);
  std::string big = add_asset("other", "IMG_0046.nef", 40);
  add_asset("other", "IMG_0047.jpg", 10);
  std::string later = add_asset("work", "IMG_0047.jpg", 10);

  Json rows = match("work", {"IMG_0042.JPG", "IMG_0043.jpg", "IMG_0044.jpg", "IMG_0045.jpg"});
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0]["matchedPath"], cr3);
  EXPECT_EQ(rows[0]["matchedFileName"], "IMG_0042.CR3");
  EXPECT_EQ(rows[0]["mediaType"], "raw");
  EXPECT_EQ(rows[1]["matchedPath"], jpg43);
  EXPECT_EQ(rows[2]["matchedPath"], jpg44);
  EXPECT_EQ(rows[3], (Json{{"requestedFileName", "IMG_0045.jpg"},
                           {"stem", "img_0045"},
                           {"found", false},
                           {"matchedPath", nullptr},
                           {"matchedFileName", nullptr},
                           {"mediaType", nullptr},
                           {"sizeBytes", nullptr}}));

  // Without a working folder (null, or the empty text) only existence, rank
  // and size decide, so the NEF elsewhere now wins for IMG_0043.
  for (const Json& folder : {Json(nullptr), Json("")}) {
    rows = match(folder, {"IMG_0043.JPG", "IMG_0046.JPG", "IMG_0047.JPG"});
    EXPECT_EQ(rows[0]["matchedFileName"], "IMG_0043.NEF") << folder;
    EXPECT_EQ(rows[1]["matchedPath"], big) << folder;
    EXPECT_EQ(rows[2]["matchedPath"], later) << folder;
  }
}

TEST_F(SelectionSourcesTest, RowsFollowTheRequestWithStemKeys) {
  add_folder("work");
  add_asset("work", "IMG_0042.NEF", 1234);
  add_asset("work", "IMG_0042.jpg", 10);
  add_asset("work", "\xC3\xA9t\xC3\xA9_01.cr3", 5);  // été_01.cr3

  EXPECT_EQ(match("work", {}), Json::array());

  Json rows = match(nullptr, {"img_0042", "IMG_0042.edit.jpg", "IMG_0042.JPG", "img_0042",
                              "\xC3\x89T\xC3\x89_01.JPG"});  // ÉTÉ_01.JPG
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0]["requestedFileName"], "img_0042");
  EXPECT_EQ(rows[0]["matchedFileName"], "IMG_0042.NEF");
  EXPECT_TRUE(rows[0]["sizeBytes"].is_number_float());
  EXPECT_EQ(rows[0]["sizeBytes"].get<double>(), 1234.0);
  EXPECT_EQ(rows[1]["stem"], "img_0042.edit");
  EXPECT_EQ(rows[1]["found"], false);
  EXPECT_EQ(rows[2]["requestedFileName"], "IMG_0042.JPG");
  EXPECT_EQ(rows[3], rows[0]);  // a repeated name gives a repeated row
  EXPECT_EQ(rows[4]["stem"], "\xC3\xA9t\xC3\xA9_01");
  EXPECT_EQ(rows[4]["matchedFileName"], "\xC3\xA9t\xC3\xA9_01.cr3");
}

// The match reads beside the writer and looks at the files after: a long
// write (a scan storing its rows) does not hold it up.
TEST_F(SelectionSourcesTest, MatchIsAnsweredWhileTheCatalogueIsLocked) {
  add_folder("work");
  const std::string nef = add_asset("work", "IMG_0042.NEF", 12);
  auto out = invoke_with_catalogue_locked("match_selection_sources",
                                          Json{{"folderId", "work"}, {"fileNames", {"IMG_0042.jpg"}}});
  ASSERT_TRUE(out.ok) << out.value.dump();
  EXPECT_EQ(out.value.at(0)["matchedPath"], nef);
}

TEST_F(SelectionSourcesTest, BrokenAssetTableIsAQueryError) {
  {
    auto guard = core_.db->lock();
    ASSERT_TRUE(sql::exec(guard.get(), "ALTER TABLE photo_assets RENAME TO photo_assets_old"));
  }
  auto out = invoke("match_selection_sources", Json{{"fileNames", {"IMG_1.jpg"}}});
  ASSERT_FALSE(out.ok);
  EXPECT_EQ(out.value, "Query error: no such table: photo_assets");
}

// ---- export_selection_sources ----

class ExportSelectionTest : public testing::WorkflowTest {
 protected:
  Outcome export_to(const std::vector<std::string>& sources, const fs::path& target) {
    return invoke("export_selection_sources", Json{{"sourcePaths", sources}, {"targetDir", target.string()}});
  }
  std::vector<testing::RecordedEvent> events() { return host_->events(); }
};

TEST_F(ExportSelectionTest, CopiesCountsAndReports) {
  fs::path src = dir("src");
  std::vector<std::string> sources;
  for (int i = 1; i <= 12; ++i) {
    // Names with spaces, quotes and non-ASCII letters.
    fs::path file = src / ("IMG \"" + std::to_string(i) + "\" \xC3\xA9t\xC3\xA9.jpg");
    if (i != 5) write_file(file, "photo " + std::to_string(i));
    sources.push_back(file.string());
  }
  fs::path target = tmp_.path() / "out" / "deep" / "er";

  auto first = export_to(sources, target);
  ASSERT_TRUE(first.ok) << first.value.dump();
  EXPECT_EQ(first.value, (Json{{"copied", 11},
                               {"skipped", 0},
                               {"alreadyThere", 0},
                               {"missing", 1},
                               {"renamed", 0},
                               {"failed", 0},
                               {"firstError", nullptr},
                               {"targetDir", target.string()}}));
  EXPECT_EQ(read_file(target / fs::path(sources[11]).filename()), "photo 12");
  EXPECT_FALSE(fs::exists(target / fs::path(sources[4]).filename()));

  auto sent = events();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].name, "export://progress");
  auto progress = [](int copied) {
    return Json{{"folder_id", "selection"}, {"copied", copied}, {"skipped", 0}, {"already_there", 0},
                {"renamed", 0},         {"total", 12},        {"failed_count", 0}};
  };
  EXPECT_EQ(sent[0].payload, progress(9));
  EXPECT_EQ(sent[1].payload, progress(11));
  EXPECT_EQ(sent[2].name, "export://completed");
  EXPECT_EQ(sent[2].payload, (Json{{"folder_id", "selection"},
                                   {"copied", 11},
                                   {"skipped", 0},
                                   {"already_there", 0},
                                   {"missing", 1},
                                   {"renamed", 0},
                                   {"total", 12},
                                   {"target_dir", target.string()},
                                   {"failed_count", 0},
                                   {"first_error", nullptr},
                                   {"failed_files", Json::array()}}));

  // Again into the same directory: everything is already there, and no new
  // file appears. Those positions send no progress, so only the completion
  // follows.
  const auto files_before = std::distance(fs::directory_iterator(target), fs::directory_iterator());
  auto second = export_to(sources, target);
  EXPECT_EQ(second.value, (Json{{"copied", 0},
                                {"skipped", 11},
                                {"alreadyThere", 11},
                                {"missing", 1},
                                {"renamed", 0},
                                {"failed", 0},
                                {"firstError", nullptr},
                                {"targetDir", target.string()}}));
  EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), files_before);
  sent = events();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[3].name, "export://completed");
  EXPECT_EQ(sent[3].payload["already_there"], 11);
}

TEST_F(ExportSelectionTest, TakenNameGoesToTheNextFreeCopyName) {
  fs::path src = dir("src");
  fs::path target = dir("target");
  write_file(src / "IMG_1.CR3", "new raw data");
  write_file(src / "README", "new notes");
  write_file(target / "IMG_1.CR3", "old");
  write_file(target / "README", "old");
  write_file(target / "IMG_1_copy.CR3", "stale copy");  // taken too: never overwritten
  write_file(src / "IMG_2.jpg", "jpeg");
  fs::create_symlink(tmp_.path() / "outside.jpg", target / "IMG_2.jpg");  // a link leading nowhere

  auto out = export_to({(src / "IMG_1.CR3").string(), (src / "README").string(), (src / "IMG_2.jpg").string()},
                       target);
  EXPECT_EQ(out.value["copied"], 3);
  EXPECT_FALSE(fs::exists(tmp_.path() / "outside.jpg"));
  EXPECT_EQ(read_file(target / "IMG_2_copy.jpg"), "jpeg");
  EXPECT_EQ(read_file(target / "IMG_1.CR3"), "old");
  EXPECT_EQ(read_file(target / "IMG_1_copy.CR3"), "stale copy");
  EXPECT_EQ(read_file(target / "IMG_1_copy2.CR3"), "new raw data");
  EXPECT_EQ(read_file(target / "README"), "old");
  EXPECT_EQ(read_file(target / "README_copy"), "new notes");
}

TEST_F(ExportSelectionTest, FailedCopyIsCountedAsFailedAndTheRestGoesOn) {
  fs::path src = dir("src");
  fs::path folder_source = dir("src/a folder.jpg");  // exists, but cannot be copied as a file
  write_file(src / "IMG_2.jpg", "two");

  auto out = export_to({folder_source.string(), (src / "IMG_2.jpg").string()}, tmp_.path() / "target");
  EXPECT_EQ(out.value["copied"], 1);
  EXPECT_EQ(out.value["skipped"], 0);
  EXPECT_EQ(out.value["failed"], 1);
  EXPECT_EQ(out.value["firstError"], "a folder.jpg: Not a regular file");
  EXPECT_EQ(events().back().payload["failed_files"],
            Json::array({{{"file_name", "a folder.jpg"}, {"error", "Not a regular file"}}}));
  EXPECT_TRUE(logged("[loupewise_lib::commands::export_selection_sources][WARN] Failed to copy " +
                     folder_source.string() + ": "));
  EXPECT_EQ(read_file(tmp_.path() / "target" / "IMG_2.jpg"), "two");
}

TEST_F(ExportSelectionTest, NeedsNoCatalogue) {
  fs::path src = dir("src");
  write_file(src / "IMG_1.jpg", "one");
  auto out = invoke_with_catalogue_locked(
      "export_selection_sources",
      Json{{"sourcePaths", {(src / "IMG_1.jpg").string()}}, {"targetDir", (tmp_.path() / "target").string()}});
  EXPECT_EQ(out.value["copied"], 1);
}

TEST_F(ExportSelectionTest, TargetThatIsAFileIsRefused) {
  fs::path src = dir("src");
  write_file(src / "IMG_1.jpg", "one");
  fs::path blocker = tmp_.path() / "blocker";
  write_file(blocker, "keep me");
  for (const fs::path& target : {blocker, blocker / "sub"}) {
    auto out = export_to({(src / "IMG_1.jpg").string()}, target);
    ASSERT_FALSE(out.ok);
    EXPECT_TRUE(out.value.get<std::string>().starts_with("Cannot create target dir: ")) << out.value;
  }
  EXPECT_EQ(read_file(blocker), "keep me");
  EXPECT_TRUE(events().empty());
}

TEST_F(ExportSelectionTest, PicksWhoseOriginalsAreAllGoneAreAnErrorNotAnEmptyExport) {
  fs::path card = dir("card");
  auto out = export_to({(card / "DSC_1.NEF").string(), (card / "DSC_2.NEF").string()}, tmp_.path() / "out");
  ASSERT_FALSE(out.ok);
  EXPECT_EQ(out.value, "None of the 2 files were found: is the card or drive connected?");
  EXPECT_TRUE(events().empty());
}

}  // namespace
}  // namespace loupewise
