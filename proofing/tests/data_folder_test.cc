// The data folder on disk: who may read it, what the start-up clean-up may
// remove, and uploads into a full file system.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "catalog/sqlite.h"
#include "cli/data_dir.h"
#include "testing/temp_dir_test_support.h"
#include "tests/child_service_test_support.h"
#include "tests/jpeg_test_support.h"

namespace loupewise::proofing::testing {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

unsigned mode_of(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// Sets the process umask for its lifetime.
struct Umask {
  explicit Umask(mode_t mask) : old(::umask(mask)) {}
  ~Umask() { ::umask(old); }
  mode_t old;
};

PhotoRecord photo_row(const std::string& key) {
  PhotoRecord photo;
  photo.id = "photo-" + key;
  photo.project_id = "p1";
  photo.original_file_name = key + ".jpg";
  photo.blob_key = key;
  photo.etag = "tag";
  return photo;
}

TEST(DataFolderTest, FoldersAndFilesAreTheServiceUsersAloneWhateverTheUmask) {
  Umask open_to_all(0);
  ::loupewise::testing::TempDir dir;
  auto data = dir.path() / "data";
  auto stores = open_stores(data);
  ASSERT_TRUE(stores) << stores.error();
  ASSERT_TRUE(stores->records->add_user({"u1", "ana@example.com", "hash"}));  // writes the log files
  ASSERT_TRUE(stores->blobs->put("abcd0123", "bytes"));
  for (const auto& [path, mode] : std::vector<std::pair<fs::path, unsigned>>{
           {data, 0700},
           {data / "photos", 0700},
           {data / "photos" / "ab", 0700},
           {stores->files->path_of("abcd0123"), 0600},
           {data / "proofing.db", 0600},
           {data / "proofing.db-wal", 0600},
           {data / "proofing.db-shm", 0600},
       })
    EXPECT_EQ(mode_of(path), mode) << path;
  stores->records.reset();

  auto backup = dir.path() / "backup.db";
  auto made = run_command({"backup", "--data-dir", data.string(), backup.string()});
  ASSERT_EQ(made.exit_code, 0) << made.output;
  EXPECT_EQ(mode_of(backup), 0600u);
  // A folder an older version made readable to all is closed at the next start.
  ASSERT_EQ(::chmod(data.c_str(), 0755), 0);
  ASSERT_TRUE(open_stores(data));
  EXPECT_EQ(mode_of(data), 0700u);
}

TEST(DataFolderTest, TheStartUpCleanUpRemovesOnlyOldFilesNoRecordNames) {
  ::loupewise::testing::TempDir dir;
  auto stores = open_stores(dir.path());
  ASSERT_TRUE(stores);
  ASSERT_TRUE(stores->blobs->put("aaaa0001", "orphan"));
  // A database that names no photo at all is not the one these files belong to.
  auto none = remove_orphan_photos(*stores, std::chrono::seconds(0));
  ASSERT_TRUE(none);
  EXPECT_EQ(*none, 0u);
  EXPECT_TRUE(fs::exists(stores->files->path_of("aaaa0001")));

  ASSERT_TRUE(stores->records->add_user({"u1", "ana@example.com", "hash"}));
  ProjectRecord project;
  project.id = "p1";
  project.user_id = "u1";
  project.slug = "slug";
  project.name = "Wedding";
  ASSERT_TRUE(stores->records->insert_project(project));
  ASSERT_TRUE(stores->blobs->put("bbbb0002", "named"));
  ASSERT_TRUE(stores->records->write_photo(photo_row("bbbb0002"), 10));
  ASSERT_TRUE(stores->blobs->put("cccc0003", "just written"));

  auto fresh = remove_orphan_photos(*stores);  // both unnamed files are younger than ten minutes
  ASSERT_TRUE(fresh);
  EXPECT_EQ(*fresh, 0u);
  auto old = remove_orphan_photos(*stores, std::chrono::seconds(0));
  ASSERT_TRUE(old);
  EXPECT_EQ(*old, 2u);
  EXPECT_FALSE(fs::exists(stores->files->path_of("aaaa0001")));
  EXPECT_TRUE(fs::exists(stores->files->path_of("bbbb0002")));
}

// A small tmpfs as the data folder, mounted for the test's lifetime.
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const fs::path& at) : at_(at) {
    fs::create_directories(at_);
    mounted_ = ::geteuid() == 0 && ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=3m,mode=0700") == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  fs::path at_;
  bool mounted_ = false;
};

TEST(DataFolderTest, AnUploadIntoAFullDataFolderAnswers507AndStoresNothing) {
  ::loupewise::testing::TempDir dir;
  auto data = dir.path() / "data";
  SmallFileSystem small(data);
  if (!small.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root; the full-disk case is not tried";
  ASSERT_EQ(run_command({"add-user", "--data-dir", data.string(), "ana@example.com"}, "correct horse\n").exit_code, 0);
  ChildService service(data);
  httplib::Client client("127.0.0.1", service.port());
  client.set_read_timeout(20, 0);
  auto session = client.Post("/api/desktop/session",
                             json{{"email", "ana@example.com"}, {"password", "correct horse"}}.dump(),
                             "application/json");
  ASSERT_EQ(session->status, 200);
  httplib::Headers auth{{"Authorization", "Bearer " + json::parse(session->body)["accessToken"].get<std::string>()}};
  auto created = client.Post("/api/desktop/projects", auth, json{{"name", "Full"}, {"selectionLimit", 1}}.dump(),
                             "application/json");
  ASSERT_EQ(created->status, 201);
  auto photos = "/api/desktop/projects/" + json::parse(created->body)["project"]["id"].get<std::string>() + "/photos";

  int stored = 0, status = 0;
  std::string refusal;
  for (int i = 0; i < 20 && status != 507; ++i) {
    auto name = "p" + std::to_string(i) + ".jpg";
    httplib::MultipartFormDataItems items{{"file", make_jpeg(900, 900, i, 200), name, "image/jpeg"},
                                          {"originalFileName", name, "", ""}};
    auto answer = client.Post(photos, auth, items);
    ASSERT_TRUE(answer);
    status = answer->status;
    refusal = answer->body;
    if (status == 201) ++stored;
  }
  ASSERT_EQ(status, 507) << refusal;
  EXPECT_EQ(json::parse(refusal)["error"], "Insufficient storage");
  EXPECT_GT(stored, 0);
  auto listed = client.Get("/api/desktop/projects", auth);
  ASSERT_EQ(listed->status, 200);  // the service keeps serving
  EXPECT_EQ(json::parse(listed->body)["projects"][0]["photoCount"], stored);
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(data / "photos"))
    if (entry.is_regular_file()) ++files;
  EXPECT_EQ(files, static_cast<std::size_t>(stored));  // nothing half written stays
  EXPECT_NE(service.output().find("lack of space"), std::string::npos) << service.output();
}

// A data folder written before visitors gave names: its picks become the
// list of nobody in particular, and named people pick beside it.
TEST(DataFolderTest, PicksOfAnOlderDatabaseStayWhenPicksBecomePerPerson) {
  ::loupewise::testing::TempDir dir;
  {
    auto stores = open_stores(dir.path());
    ASSERT_TRUE(stores) << stores.error();
    auto& db = *stores->records;
    ASSERT_TRUE(db.add_user({"u1", "ana@example.com", "hash"}));
    ProjectRecord project{"p1", "u1", "slug-p1", "P", 1};
    ASSERT_TRUE(db.insert_project(project));
    PhotoRecord photo{"ph1", "p1", "a.jpg", "key-1", "etag", std::nullopt, 10, 4, 3, 200, std::nullopt};
    ASSERT_TRUE(db.write_photo(photo, 10));
    ASSERT_EQ(db.add_pick("p1", "ph1", "", 300), Stored<PickOutcome>(PickOutcome::picked));
  }
  {
    auto db = sql::open(database_path(dir.path()).string(), SQLITE_OPEN_READWRITE);
    ASSERT_TRUE(db);
    ASSERT_TRUE(sql::exec(db->get(),
                          "CREATE TABLE old_picks (project_id TEXT NOT NULL, photo_id TEXT NOT NULL, picked_at INTEGER "
                          "NOT NULL, PRIMARY KEY (project_id, photo_id));"
                          "INSERT INTO old_picks SELECT project_id, photo_id, picked_at FROM picks;"
                          "DROP TABLE picks; ALTER TABLE old_picks RENAME TO picks; PRAGMA user_version = 6;"));
  }
  auto stores = open_stores(dir.path());
  ASSERT_TRUE(stores) << stores.error();
  auto& db = *stores->records;
  EXPECT_EQ(db.list_picks("p1", ""), Stored<std::vector<std::string>>(std::vector<std::string>{"ph1"}));
  EXPECT_EQ(db.add_pick("p1", "ph1", "Ana", 301), Stored<PickOutcome>(PickOutcome::picked));
  EXPECT_EQ(db.list_people_picks("p1", std::nullopt)->size(), 2u);
}

}  // namespace
}  // namespace loupewise::proofing::testing
