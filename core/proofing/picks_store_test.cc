// The catalogue's project links and client picks: the one-time import of
// the page's old records and reading them back through the commands.
#include <gtest/gtest.h>

#include "library/library_test_support.h"

namespace loupewise::testing {
namespace {

class PicksStoreTest : public LibraryTest {
 protected:
  PicksStoreTest() : folder_(scan_folder(make_dir("shoot"))), other_(scan_folder(make_dir("other"))) {}

  std::string folder_;
  std::string other_;
};

TEST_F(PicksStoreTest, TheOldRecordsOfKnownFoldersAreImportedOnceAndReadBack) {
  const Json selection = {{"projectId", "p1"},       {"projectName", "Wedding"}, {"status", "submitted"},
                          {"selectionLimit", 3},     {"submitted", true},
                          {"photos", Json::array({{{"id", "ph1"}, {"fileName", "IMG_0001.jpg"}, {"previewUrl", "x"}}})},
                          {"syncedAt", "2026-05-01T10:00:00.000Z"}};
  const Json links = {{folder_, {{"projectId", "p1"}, {"slug", "wedding"}, {"code", "ABC123"}}},
                      {other_, nullptr},
                      {"folder-gone", {{"projectId", "p2"}, {"slug", "gone"}, {"code", nullptr}}},
                      {"wrong-shape", {{"slug", 4}}}};
  const Json selections = {{folder_, selection}, {other_, {{"photos", "not a list"}}}};
  EXPECT_EQ(ok("proofing_import_picks", {{"links", links}, {"selections", selections}}), 3);

  Json picks = ok("proofing_picks");
  EXPECT_EQ(picks["links"], Json({{folder_, {{"projectId", "p1"}, {"slug", "wedding"}, {"code", "ABC123"}}},
                                  {other_, nullptr}}));
  ASSERT_EQ(picks["selections"].size(), 1u);
  EXPECT_EQ(picks["selections"][folder_], selection);

  // A second import never replaces what the catalogue holds.
  const Json later = {{folder_, {{"projectId", "p9"}, {"slug", "other"}, {"code", nullptr}}}};
  EXPECT_EQ(ok("proofing_import_picks", {{"links", later}, {"selections", nullptr}}), 0);
  EXPECT_EQ(ok("proofing_picks")["links"][folder_]["projectId"], "p1");
}

TEST_F(PicksStoreTest, NothingToImportAndAnEmptyCatalogueAnswerEmptyRecords) {
  EXPECT_EQ(ok("proofing_import_picks", {{"links", nullptr}, {"selections", Json::array()}}), 0);
  EXPECT_EQ(ok("proofing_picks"), Json({{"links", Json::object()}, {"selections", Json::object()}}));
}

TEST_F(PicksStoreTest, RemovingTheFolderRemovesItsRecords) {
  const Json links = {{folder_, {{"projectId", "p1"}, {"slug", "wedding"}, {"code", nullptr}}}};
  const Json selections = {{folder_, nullptr}};
  EXPECT_EQ(ok("proofing_import_picks", {{"links", links}, {"selections", selections}}), 2);
  ok("remove_folder_from_library", {{"folderId", folder_}});
  EXPECT_EQ(ok("proofing_picks"), Json({{"links", Json::object()}, {"selections", Json::object()}}));
}

}  // namespace
}  // namespace loupewise::testing
