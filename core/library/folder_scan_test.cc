// Folder import and scan through the dispatcher, on real folders and a real
// catalogue file.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <regex>
#include <set>

#include "catalog/db_state.h"
#include "library/library_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;
using testing::jpeg_bytes;
using testing::png_bytes;
using testing::write_file;

using FolderScanTest = testing::LibraryTest;

void set_mtime(const fs::path& path, std::int64_t seconds) {
  timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// ---- select_library_folder -------------------------------------------------

TEST_F(FolderScanTest, ImportStoresAnIdleFolderAndAnswersWithItBuiltInMemory) {
  fs::path dir = make_dir("Wedding 2024");
  host_.queue_pick({FolderPick::Kind::Path, dir.string()});
  Json folder = ok("select_library_folder");

  EXPECT_TRUE(std::regex_match(folder["id"].get<std::string>(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(folder["rootPath"], dir.string());
  EXPECT_EQ(folder["displayName"], "Wedding 2024");
  EXPECT_EQ(folder["scanStatus"], "idle");
  for (const char* count : {"totalCount", "processedCount", "rawCount", "jpegCount"}) EXPECT_EQ(folder[count], 0);
  EXPECT_EQ(folder["lastOpenedAt"], nullptr);
  EXPECT_EQ(folder["createdAt"], folder["updatedAt"]);
  EXPECT_TRUE(logged("[loupewise_lib::commands::folder_scan][INFO] Created library folder: Wedding 2024"));

  // The stored row matches the answer, apart from updated_at which the
  // listing refreshes.
  Json listed = this->folder(folder["id"]);
  for (const char* key : {"id", "rootPath", "displayName", "scanStatus", "createdAt", "lastOpenedAt"})
    EXPECT_EQ(listed[key], folder[key]) << key;
}

TEST_F(FolderScanTest, PickerCancelAndNoAnswerStoreNothing) {
  host_.queue_pick({FolderPick::Kind::Cancelled, {}});
  EXPECT_EQ(ok("select_library_folder"), nullptr);
  EXPECT_EQ(error("select_library_folder"), "Folder dialog was interrupted");  // nothing queued: no answer
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM library_folders"), "0");
  EXPECT_EQ(host_.pick_titles().size(), 2u);
}

TEST_F(FolderScanTest, DisplayNameIsTheLastComponentOrTheWholeRoot) {
  fs::path nested = make_dir("shoots/day 1");
  struct Case {
    std::string picked;
    std::string root;
    std::string display;
  };
  for (const Case& c : {Case{"/", "/", "/"}, Case{nested.string() + "/", nested.string() + "/", "day 1"},
                        Case{"/photos/back\\slash", "/photos/back\\slash", "back\\slash"}}) {
    host_.queue_pick({FolderPick::Kind::Path, c.picked});
    Json folder = ok("select_library_folder");
    EXPECT_EQ(folder["rootPath"], c.root);
    EXPECT_EQ(folder["displayName"], c.display);
  }
}

TEST_F(FolderScanTest, RootsThatAreNotValidUtf8AreRefusedAndNothingIsStored) {
  // A lossy text would name another folder or none; two such roots would
  // even share one text.
  fs::path dir = make_dir("caf\xE9");
  host_.queue_pick({FolderPick::Kind::Path, dir.string()});
  const std::string refused =
      "Cannot import a folder whose path is not valid UTF-8: " + tmp_.path().string() + "/caf\\xE9";
  EXPECT_EQ(error("select_library_folder"), refused);
  EXPECT_EQ(error("import_library_folder", {{"path", dir.string()}}), refused);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM library_folders"), "0");
}

TEST_F(FolderScanTest, ImportingAFolderAgainAnswersTheStoredFolderInsteadOfASecondEntry) {
  fs::path dir = make_dir("twice");
  write_file(dir / "a.nef", "x");
  std::string first = scan_folder(dir);
  for (const std::string& again : {dir.string(), dir.string() + "/", dir.string() + "//"}) {
    host_.queue_pick({FolderPick::Kind::Path, again});
    Json picked = ok("select_library_folder");
    EXPECT_EQ(picked["id"], first) << again;
    EXPECT_EQ(picked["rootPath"], dir.string()) << again;
    EXPECT_EQ(picked["totalCount"], 1) << again;  // the stored row, not a fresh one
    EXPECT_EQ(ok("import_library_folder", {{"path", again}})["id"], first) << again;
  }
  EXPECT_TRUE(logged("[loupewise_lib::commands::folder_scan][INFO] Folder already in the library: twice"));
  EXPECT_EQ(ok("list_folders").size(), 1u);

  // A folder whose name merely starts the same is another folder.
  fs::path longer = make_dir("twice-more");
  EXPECT_NE(import_folder(longer), first);
}

TEST_F(FolderScanTest, CatalogueHoldingTwoEntriesOfOneFolderAnswersTheOldest) {
  fs::path dir = make_dir("old");
  std::string oldest = import_folder(dir);
  // An earlier version made a second entry on each import.
  exec("INSERT INTO library_folders (id, root_path, display_name, created_at, updated_at) VALUES "
       "('later', '" + dir.string() + "', 'old', '2999-01-01T00:00:00', '2999-01-01T00:00:00')");
  EXPECT_EQ(import_folder(dir), oldest);
}

// ---- import_library_folder ------------------------------------------------

TEST_F(FolderScanTest, ImportByPathStoresTheDirectoryLikeAPickedOne) {
  fs::path dir = make_dir("Dropped shoot");
  write_file(dir / "a.jpg", jpeg_bytes());
  Json folder = ok("import_library_folder", {{"path", dir.string()}});

  EXPECT_EQ(folder["rootPath"], dir.string());
  EXPECT_EQ(folder["displayName"], "Dropped shoot");
  EXPECT_EQ(folder["scanStatus"], "idle");
  EXPECT_EQ(folder["totalCount"], 0);
  EXPECT_TRUE(logged("[loupewise_lib::commands::folder_scan][INFO] Created library folder: Dropped shoot"));
  EXPECT_TRUE(host_.pick_titles().empty());  // no picker shown
  Json listed = this->folder(folder["id"]);
  for (const char* key : {"id", "rootPath", "displayName", "scanStatus", "createdAt"})
    EXPECT_EQ(listed[key], folder[key]) << key;

  // The stored folder scans like any other.
  EXPECT_EQ(ok("start_folder_scan", {{"folderId", folder["id"]}}), nullptr);
  EXPECT_EQ(assets(folder["id"]).size(), 1u);
}

TEST_F(FolderScanTest, ImportByPathRefusesWhatIsNotADirectoryAndStoresNothing) {
  fs::path dir = make_dir("shoot");
  write_file(dir / "a.jpg", jpeg_bytes());
  for (const std::string& path : {(dir / "a.jpg").string(), (dir / "missing").string(), std::string()}) {
    EXPECT_EQ(error("import_library_folder", {{"path", path}}), "Not a directory: " + path);
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM library_folders"), "0");
  EXPECT_FALSE(logged("Created library folder"));
}

// ---- start_folder_scan: what is accepted and how it is stored ---------------

TEST_F(FolderScanTest, ScanClassifiesTheFolderOwnFilesAndStoresOneRowEach) {
  fs::path dir = make_dir("card");
  struct Entry {
    std::string name;
    std::string bytes;
    const char* media_type;  // nullptr: not stored
    const char* extension;
    const char* file_error = nullptr;  // stored unreadable with this reason
  };
  const std::string garbage = "not an image at all";
  const std::vector<Entry> entries = {
      {"IMG_1.JPG", jpeg_bytes(), "jpeg", "JPG"},
      {"b.jpeg", jpeg_bytes(), "jpeg", "jpeg"},
      {"c.Jpe", jpeg_bytes(), "jpeg", "Jpe"},
      {"d.jfif", jpeg_bytes(), "jpeg", "jfif"},
      {"X.CR3", garbage, "raw", "CR3"},  // RAW files are never opened, contents do not matter
      {"e.nef", "", "raw", "nef", "The file is empty (0 bytes)"},
      {".hidden.ARW", garbage, "raw", "ARW"},
      {"p.png", png_bytes(), "other", "png"},
      {"my \"best\"\nshot 'one'.jpg", jpeg_bytes(), "jpeg", "jpg"},
      {"a.jpg", garbage, nullptr, nullptr},          // wrong signature: no photo
      {"short.jpg", "\xFF", "jpeg", "jpg", "The file ends before its JPEG signature"},
      {"fake.png", jpeg_bytes(), nullptr, nullptr},  // wrong signature
      {"empty.jpeg", "", "jpeg", "jpeg", "The file is empty (0 bytes)"},
      {"t.tif", garbage, nullptr, nullptr},
      {"h.HEIC", garbage, "other", "HEIC"},  // HEIF has no signature check: it is never opened here
      {"h2.heif", garbage, "other", "heif"},
      {"m.mp4", garbage, nullptr, nullptr},
      {"noext", jpeg_bytes(), nullptr, nullptr},
      {".jpg", jpeg_bytes(), nullptr, nullptr},  // only dot is the first: no extension
      {"trailing.", jpeg_bytes(), nullptr, nullptr},
      {"bad.\xE9jpg", jpeg_bytes(), nullptr, nullptr},  // extension not UTF-8
  };
  for (const Entry& e : entries) write_file(dir / e.name, e.bytes);
  fs::create_directories(dir / "sub");
  write_file(dir / "sub" / "inner.jpg", jpeg_bytes());
  fs::create_symlink(dir / "IMG_1.JPG", dir / "link.jpg");
  fs::create_directory_symlink(dir / "sub", dir / "sublink");

  std::string id = scan_folder(dir);
  Json stored = assets(id);

  std::map<std::string, Json> by_name;
  for (const Json& a : stored) by_name[a["fileName"]] = a;
  std::size_t expected_rows = 0;
  for (const Entry& e : entries) {
    if (!e.media_type) {
      EXPECT_FALSE(by_name.contains(e.name)) << e.name;
      continue;
    }
    ++expected_rows;
    ASSERT_TRUE(by_name.contains(e.name)) << e.name;
    const Json& a = by_name[e.name];
    EXPECT_EQ(a["mediaType"], e.media_type) << e.name;
    EXPECT_EQ(a["extension"], e.extension) << e.name;
    EXPECT_EQ(a["absolutePath"], (dir / e.name).string()) << e.name;
    EXPECT_EQ(a["normalizedPath"], a["absolutePath"]) << e.name;
    EXPECT_EQ(a["fileSize"], static_cast<double>(e.bytes.size())) << e.name;
    EXPECT_EQ(a["folderId"], id);
    EXPECT_EQ(a["ratingTag"], "none");
    EXPECT_EQ(a["previewStatus"], "pending");
    EXPECT_EQ(a["orientation"], 1);
    EXPECT_EQ(a["fileState"], e.file_error ? "unreadable" : "present") << e.name;
    EXPECT_EQ(a["fileError"], e.file_error ? Json(e.file_error) : Json(nullptr)) << e.name;
  }
  EXPECT_FALSE(by_name.contains("inner.jpg"));
  EXPECT_FALSE(by_name.contains("link.jpg"));
  EXPECT_EQ(stored.size(), expected_rows);

  // The PNG and the HEIFs count only in the total.
  Json f = folder(id);
  EXPECT_EQ(f["scanStatus"], "ready");
  EXPECT_EQ(f["totalCount"], 13);
  EXPECT_EQ(f["jpegCount"], 7);
  EXPECT_EQ(f["rawCount"], 3);
  auto completed = events("scan://completed");
  ASSERT_EQ(completed.size(), 1u);
  // Six files have no supported extension; wrong signatures, links and
  // the sub-folder are not counted.
  EXPECT_EQ(completed[0], (Json{{"folder_id", id},
                                {"total_count", 13},
                                {"raw_count", 3},
                                {"jpeg_count", 7},
                                {"added_count", 13},
                                {"missing_count", 0},
                                {"unreadable_count", 3},
                                {"skipped_unreadable_names", 0},
                                {"skipped_unsupported", 6},
                                {"ratings_from_sidecars", 0}}));
  EXPECT_TRUE(logged("[loupewise_lib::commands::folder_scan][INFO] Scan complete: 13 files (7 JPEG, 3 RAW), 3 unreadable"));
}

TEST_F(FolderScanTest, ModifiedTimeIsTheCatalogueTimestampOfTheFileTime) {
  fs::path dir = make_dir("times");
  write_file(dir / "new.nef", "x");
  set_mtime(dir / "new.nef", 1620284889);  // 2021-05-06T07:08:09Z
  write_file(dir / "old.nef", "x");
  set_mtime(dir / "old.nef", -86400);  // before 1970
  Json stored = assets(scan_folder(dir));
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0]["fileName"], "new.nef");
  EXPECT_EQ(stored[0]["modifiedAt"], "2021-05-06T07:08:09");
  EXPECT_EQ(stored[1]["modifiedAt"], "1970-01-01T00:00:00");
}

// The file on disk that `path` opens: device and inode.
std::pair<dev_t, ino_t> file_identity(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {0, 0};
  return {st.st_dev, st.st_ino};
}

TEST_F(FolderScanTest, StoredPathsOpenTheFileTheScanFoundOrTheNameIsCountedAsSkipped) {
  fs::path dir = make_dir("names");
  struct Name {
    std::string name;
    bool stored;  // false: not valid UTF-8, skipped and counted
  };
  const std::vector<Name> names = {
      {"back\\slash.jpg", true},
      {"two\\\\back\\slashes.nef", true},
      {"new\nline.jpg", true},
      {"\"double\" and 'single' quotes.jpg", true},
      {"-rf.jpg", true},
      {"--.nef", true},
      {"caf\xC3\xA9.jpg", true},
      // Two names that one lossy text would merge.
      {"caf\xE9.jpg", false},
      {"caf\xE8.jpg", false},
      {"\xFF\xFE.nef", false},
  };
  // Each file has its own contents, so a path that opens another file shows.
  for (std::size_t i = 0; i < names.size(); ++i) write_file(dir / names[i].name, jpeg_bytes(20 + i));
  // What a backslash turned into a slash would open instead.
  fs::create_directories(dir / "back");
  write_file(dir / "back" / "slash.jpg", jpeg_bytes(99));

  std::string id = scan_folder(dir);
  Json stored = assets(id);
  std::set<std::string> stored_names;
  for (const Json& asset : stored) {
    const std::string path = asset["absolutePath"];
    const std::string name = asset["fileName"];
    stored_names.insert(name);
    EXPECT_EQ(path, (dir / name).string());
    EXPECT_EQ(asset["normalizedPath"], path);
    EXPECT_NE(file_identity(path).second, 0u) << path;
    EXPECT_EQ(file_identity(path), file_identity((dir / name).string())) << path;
    EXPECT_EQ(asset["fileSize"], static_cast<double>(fs::file_size(dir / name))) << path;
  }
  std::int64_t skipped = 0;
  for (const Name& n : names) {
    EXPECT_EQ(stored_names.contains(n.name), n.stored) << n.name;
    if (!n.stored) ++skipped;
  }
  EXPECT_EQ(stored.size(), names.size() - skipped);
  EXPECT_EQ(events("scan://completed").at(0)["skipped_unreadable_names"], skipped);
  EXPECT_EQ(folder(id)["totalCount"], stored.size());
  for (const char* name : {"caf\\xE9.jpg", "caf\\xE8.jpg", "\\xFF\\xFE.nef"})
    EXPECT_TRUE(logged("[loupewise_lib::commands::folder_scan][WARN] Skipped a file whose name is not valid UTF-8: " +
                       dir.string() + "/" + name))
        << name;

  // Exporting and revealing the backslash name reach that file, not the
  // one in the sub-folder.
  std::string asset_id;
  for (const Json& asset : stored)
    if (asset["fileName"] == "back\\slash.jpg") asset_id = asset["id"];
  ASSERT_FALSE(asset_id.empty());
  ok("set_asset_rating", {{"assetId", asset_id}, {"ratingTag", "keep"}});
  fs::path target = tmp_.path() / "out";
  EXPECT_EQ(ok("export_keep_photos", {{"folderId", id}, {"targetDir", target.string()}}), 1);
  EXPECT_EQ(fs::file_size(target / "back\\slash.jpg"), fs::file_size(dir / "back\\slash.jpg"));
  EXPECT_FALSE(fs::exists(target / "slash.jpg"));
  const std::string stored_path = ok("get_asset_detail", {{"assetId", asset_id}})["absolutePath"];
  ok("reveal_in_file_manager", {{"path", stored_path}});
  EXPECT_EQ(host_.opened(), (std::vector<std::string>{(dir / "back\\slash.jpg").string()}));
}

TEST_F(FolderScanTest, FoldersWithoutSupportedFilesCompleteWithZeros) {
  fs::path empty = make_dir("empty");
  fs::path unsupported = make_dir("unsupported");
  write_file(unsupported / "notes.txt", "x");
  fs::create_directories(unsupported / "nested");
  write_file(unsupported / "nested" / "a.jpg", jpeg_bytes());
  for (const fs::path& dir : {empty, unsupported}) {
    std::string id = scan_folder(dir);
    Json f = folder(id);
    EXPECT_EQ(f["scanStatus"], "ready");
    EXPECT_EQ(f["totalCount"], 0);
    EXPECT_EQ(events("scan://completed").back(), (Json{{"folder_id", id},
                                                       {"total_count", 0},
                                                       {"raw_count", 0},
                                                       {"jpeg_count", 0},
                                                       {"added_count", 0},
                                                       {"missing_count", 0},
                                                       {"unreadable_count", 0},
                                                       {"skipped_unreadable_names", 0},
                                                       {"skipped_unsupported", dir == empty ? 0 : 1},
                                                       {"ratings_from_sidecars", 0}}));
  }
  EXPECT_EQ(events("scan://started").size(), 2u);
  EXPECT_TRUE(events("scan://progress").empty());
}

TEST_F(FolderScanTest, ProgressGoesOutEveryTenFilesInEventOrder) {
  fs::path dir = make_dir("many");
  std::set<std::string> names;
  for (int i = 0; i < 25; ++i) {
    std::string name = "IMG_" + std::to_string(1000 + i) + ".jpg";
    write_file(dir / name, jpeg_bytes());
    names.insert(name);
  }
  // The walk runs without the catalogue lock: other commands are served
  // meanwhile and see the folder scanning.
  std::vector<std::string> statuses;
  host_.on_event = [&](const std::string& event, const Json& payload) {
    if (event == "scan://progress") statuses.push_back(folder(payload["folder_id"])["scanStatus"]);
  };
  std::string id = scan_folder(dir);
  EXPECT_EQ(statuses, (std::vector<std::string>{"scanning", "scanning"}));

  std::vector<std::string> order;
  // The scan's own events, in order; the start of preview processing follows.
  for (const auto& e : host_.events())
    if (e.name.starts_with("scan://")) order.push_back(e.name);
  EXPECT_EQ(order,
            (std::vector<std::string>{"scan://started", "scan://progress", "scan://progress", "scan://completed"}));
  auto progress = events("scan://progress");
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(progress[i]["folder_id"], id);
    EXPECT_EQ(progress[i]["processed"], 10 * (i + 1));
    EXPECT_TRUE(names.contains(progress[i]["current_file"].get<std::string>())) << progress[i].dump();
  }
  EXPECT_EQ(events("scan://completed")[0]["total_count"], 25);
}

// ---- rescan -------------------------------------------------------------------

// A scanned folder with ratings and previews, whose files then change on disk.
class RescanTest : public FolderScanTest {
 protected:
  fs::path cache_root() const { return tmp_.path() / "app-data" / "loupewise" / "cache"; }

  std::string id_of(const std::string& folder_id, const std::string& file_name) {
    return scalar("SELECT id FROM photo_assets WHERE folder_id = ?1 AND file_name = ?2", {folder_id, file_name});
  }

  // Marks the asset's preview ready the way the pipeline leaves it: a RAW
  // file's preview in the cache, a JPEG's being the photo itself; both with
  // their EXIF file.
  void give_preview(const std::string& asset_id, const fs::path& photo) {
    std::string preview = photo.extension() == ".jpg" ? photo.string()
                                                      : (cache_root() / "previews" / (asset_id + ".jpg")).string();
    for (const char* folder : {"previews", "exif"}) fs::create_directories(cache_root() / folder);
    if (preview != photo.string()) write_file(preview, jpeg_bytes());
    write_file(cache_root() / "exif" / (asset_id + ".json"), "{}");
    exec("UPDATE photo_assets SET preview_status = 'ready', thumbnail_cache_path = '" + preview +
         "', preview_cache_path = '" + preview + "' WHERE id = '" + asset_id + "'");
  }
};

TEST_F(RescanTest, KeepsRatingsAndPreviewsAddsNewFilesAndMarksGoneOnesMissing) {
  fs::path dir = make_dir("shoot");
  const std::vector<std::string> names = {"a.nef", "b.nef", "c.jpg", "d.jpg", "f.nef"};
  for (const std::string& name : names) write_file(dir / name, name.ends_with(".jpg") ? jpeg_bytes() : "x");
  std::string id = scan_folder(dir);
  std::map<std::string, std::string> ids;
  for (const std::string& name : names) {
    ids[name] = id_of(id, name);
    give_preview(ids[name], dir / name);
  }
  for (const auto& [name, rating] : {std::pair{"a.nef", "keep"}, {"b.nef", "reject"}, {"c.jpg", "maybe"}, {"f.nef", "reject"}})
    ok("set_asset_rating", {{"assetId", ids[name]}, {"ratingTag", rating}});

  fs::remove(dir / "b.nef");
  fs::remove(dir / "d.jpg");
  write_file(dir / "e.jpg", jpeg_bytes());
  write_file(dir / "f.nef", "replaced");  // another file under the same name
  write_file(dir / "notes.txt", "x");
  EXPECT_EQ(ok("start_folder_scan", {{"folderId", id}}), nullptr);

  std::map<std::string, Json> by_name;
  for (const Json& a : assets(id)) by_name[a["fileName"]] = a;
  ASSERT_EQ(by_name.size(), 6u);
  struct Kept {
    const char* name;
    const char* rating;
    const char* preview_status;
    double size;
    const char* file_state;
  };
  for (const Kept& k : {Kept{"a.nef", "keep", "ready", 1, "present"}, Kept{"b.nef", "reject", "ready", 1, "missing"},
                        Kept{"c.jpg", "maybe", "ready", 16, "present"}, Kept{"d.jpg", "none", "pending", 16, "missing"},
                        Kept{"e.jpg", "none", "pending", 16, "present"},
                        Kept{"f.nef", "reject", "pending", 8, "present"}}) {
    ASSERT_TRUE(by_name.contains(k.name)) << k.name;
    EXPECT_EQ(by_name[k.name]["ratingTag"], k.rating) << k.name;
    EXPECT_EQ(by_name[k.name]["previewStatus"], k.preview_status) << k.name;
    EXPECT_EQ(by_name[k.name]["fileSize"], k.size) << k.name;
    EXPECT_EQ(by_name[k.name]["fileState"], k.file_state) << k.name;
    EXPECT_EQ(by_name[k.name]["fileError"], nullptr) << k.name;
  }
  for (const char* kept : {"a.nef", "b.nef", "c.jpg", "d.jpg", "f.nef"})
    EXPECT_EQ(by_name[kept]["id"], ids[kept]) << kept;
  EXPECT_EQ(by_name["f.nef"]["previewCachePath"], nullptr);

  // Cache files: those of changed files are deleted, the others stay (a
  // missing photo still shows its preview); photos are never touched, even
  // where a stored preview path names the photo.
  EXPECT_FALSE(fs::exists(cache_root() / "previews" / (ids["f.nef"] + ".jpg")));
  EXPECT_FALSE(fs::exists(cache_root() / "exif" / (ids["f.nef"] + ".json")));
  for (const char* kept : {"a.nef", "b.nef"})
    EXPECT_TRUE(fs::exists(cache_root() / "previews" / (ids[kept] + ".jpg"))) << kept;
  EXPECT_TRUE(fs::exists(cache_root() / "exif" / (ids["c.jpg"] + ".json")));
  EXPECT_TRUE(fs::exists(cache_root() / "exif" / (ids["d.jpg"] + ".json")));
  EXPECT_TRUE(fs::exists(dir / "c.jpg"));

  Json f = folder(id);
  EXPECT_EQ(f["totalCount"], 6);
  EXPECT_EQ(f["rawCount"], 3);
  EXPECT_EQ(f["jpegCount"], 3);
  EXPECT_EQ(f["processedCount"], 4);  // the reject of b.nef stays with its row
  EXPECT_EQ(events("scan://completed").back()["total_count"], 6);
  EXPECT_EQ(events("scan://completed").back()["missing_count"], 2);
  EXPECT_EQ(events("scan://completed").back()["added_count"], 1);  // e.jpg
  EXPECT_EQ(events("scan://completed").back()["skipped_unsupported"], 1);
  EXPECT_EQ(ok("count_missing_assets", {{"folderId", id}}), (Json{{"missing", 2}}));
}

// Files that are there but cannot be read during a rescan keep their rows
// and ratings, marked unreadable with the reason, and are read again at the
// next rescan.
TEST_F(RescanTest, UnreadableFilesKeepTheirRowsAndAreRetriedAtTheNextRescan) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> spoil;
    std::string error;
    bool as_root = true;  // chmod 000 stops only other users
  };
  const std::vector<Case> cases = {
      {"emptied.jpg", [](const fs::path& p) { write_file(p, ""); }, "The file is empty (0 bytes)"},
      {"wiped.nef", [](const fs::path& p) { write_file(p, ""); }, "The file is empty (0 bytes)"},
      {"torn.jpg", [](const fs::path& p) { write_file(p, "\xFF"); }, "The file ends before its JPEG signature"},
      {"folder.jpg",
       [](const fs::path& p) {
         fs::remove(p);
         fs::create_directory(p);
       },
       "Not a regular file"},
      {"fifo.jpg",
       [](const fs::path& p) {
         fs::remove(p);
         ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
       },
       "Not a regular file"},
      {"overwritten.png", [](const fs::path& p) { write_file(p, "now some other data"); }, "The file is not a PNG image"},
      {"locked.jpg", [](const fs::path& p) { fs::permissions(p, fs::perms::none); },
       "Cannot open the file: Permission denied", false},
  };
  fs::path dir = make_dir("spoiled");
  for (const Case& c : cases) write_file(dir / c.name, c.name.ends_with(".png") ? png_bytes() : jpeg_bytes());
  std::string id = scan_folder(dir);
  std::map<std::string, std::string> ids;
  for (const Case& c : cases) {
    ids[c.name] = id_of(id, c.name);
    ok("set_asset_rating", {{"assetId", ids[c.name]}, {"ratingTag", "keep"}});
  }
  const bool root = ::geteuid() == 0;
  for (const Case& c : cases)
    if (c.as_root || !root) c.spoil(dir / c.name);
  ok("start_folder_scan", {{"folderId", id}});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json asset = ok("get_asset_detail", {{"assetId", ids[c.name]}});
    EXPECT_EQ(asset["ratingTag"], "keep");
    if (!c.as_root && root) {
      EXPECT_EQ(asset["fileState"], "present") << "root reads files whatever their permissions";
      continue;
    }
    EXPECT_EQ(asset["fileState"], "unreadable");
    EXPECT_EQ(asset["fileError"], c.error);
  }
  EXPECT_EQ(folder(id)["processedCount"], int(cases.size()));

  // Mended, each is read again: present, its rating kept.
  for (const Case& c : cases) {
    fs::permissions(dir / c.name, fs::perms::owner_all);
    fs::remove_all(dir / c.name);
    write_file(dir / c.name, c.name.ends_with(".png") ? png_bytes(32) : jpeg_bytes(32));
  }
  ok("start_folder_scan", {{"folderId", id}});
  for (const Case& c : cases) {
    Json asset = ok("get_asset_detail", {{"assetId", ids[c.name]}});
    EXPECT_EQ(asset["fileState"], "present") << c.name;
    EXPECT_EQ(asset["fileError"], nullptr) << c.name;
    EXPECT_EQ(asset["ratingTag"], "keep") << c.name;
    EXPECT_EQ(asset["fileSize"], 32.0) << c.name;
  }
  EXPECT_EQ(assets(id).size(), cases.size());
}

// The round trip of a file that is away for one rescan: its row stays with
// its rating, is missing while away and present again once back; only the
// user's removal takes missing rows away, and a batch naming them then
// says it could not rate them.
TEST_F(RescanTest, MissingFilesKeepTheirRatingUntilTheUserRemovesThem) {
  fs::path dir = make_dir("round trip");
  for (const char* name : {"a.nef", "b.nef", "c.jpg"}) write_file(dir / name, name[0] == 'c' ? jpeg_bytes() : "x");
  std::string id = scan_folder(dir);
  const std::string a = id_of(id, "a.nef"), b = id_of(id, "b.nef"), c = id_of(id, "c.jpg");
  ok("set_asset_ratings_batch", {{"ratings", testing::rating_pairs({{a, "keep"}, {b, "reject"}, {c, "maybe"}})}});
  const auto state = [&](const std::string& asset) {
    return scalar("SELECT file_state || ' ' || rating_tag FROM photo_assets WHERE id = ?1", {asset});
  };

  fs::rename(dir / "a.nef", tmp_.path() / "a.nef");
  fs::rename(dir / "c.jpg", tmp_.path() / "c.jpg");
  ok("start_folder_scan", {{"folderId", id}});
  EXPECT_EQ(state(a), "missing keep");
  EXPECT_EQ(state(c), "missing maybe");
  EXPECT_EQ(state(b), "present reject");
  EXPECT_EQ(folder(id)["processedCount"], 3);

  fs::rename(tmp_.path() / "a.nef", dir / "a.nef");  // back at the same path
  ok("start_folder_scan", {{"folderId", id}});
  EXPECT_EQ(state(a), "present keep");
  EXPECT_EQ(state(c), "missing maybe");
  EXPECT_EQ(ok("count_missing_assets", {{"folderId", id}}), (Json{{"missing", 1}}));

  give_preview(c, dir / "c.jpg");
  EXPECT_EQ(ok("remove_missing_assets", {{"folderId", id}}), (Json{{"removed", 1}}));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM photo_assets WHERE id = ?1", {c}), "0");
  EXPECT_FALSE(fs::exists(cache_root() / "exif" / (c + ".json")));
  Json f = folder(id);
  EXPECT_EQ(f["totalCount"], 2);
  EXPECT_EQ(f["jpegCount"], 0);
  EXPECT_EQ(f["processedCount"], 2);
  EXPECT_EQ(ok("remove_missing_assets", {{"folderId", id}}), (Json{{"removed", 0}}));
  EXPECT_EQ(ok("set_asset_ratings_batch", {{"ratings", testing::rating_pairs({{c, "keep"}, {a, "reject"}})}}),
            (Json{{"notRatedIds", {c}}}));
  EXPECT_EQ(state(a), "present reject");
}

// One file looked at again between scans, as the page asks when it finds a
// photo gone: gone marks it missing, back marks it present, a folder in its
// place marks it unreadable; an unreadable finding of the scan stays while
// the file opens. The rating never changes.
TEST_F(RescanTest, CheckingOneFileFollowsItWithoutAScan) {
  fs::path dir = make_dir("one file");
  write_file(dir / "a.nef", "x");
  write_file(dir / "empty.jpg", "");
  std::string id = scan_folder(dir);
  const std::string a = id_of(id, "a.nef"), empty = id_of(id, "empty.jpg");
  ok("set_asset_rating", {{"assetId", a}, {"ratingTag", "keep"}});
  const auto check = [&](const std::string& asset) { return ok("check_asset_file", {{"assetId", asset}}); };
  const auto stored = [&](const std::string& asset) {
    return scalar("SELECT file_state || ' ' || rating_tag FROM photo_assets WHERE id = ?1", {asset});
  };

  EXPECT_EQ(check(a), (Json{{"fileState", "present"}, {"fileError", nullptr}}));
  fs::rename(dir / "a.nef", tmp_.path() / "a.nef");
  EXPECT_EQ(check(a), (Json{{"fileState", "missing"}, {"fileError", nullptr}}));
  EXPECT_EQ(stored(a), "missing keep");
  fs::create_directory(dir / "a.nef");
  EXPECT_EQ(check(a), (Json{{"fileState", "unreadable"}, {"fileError", "Not a regular file"}}));
  fs::remove(dir / "a.nef");
  fs::rename(tmp_.path() / "a.nef", dir / "a.nef");
  EXPECT_EQ(check(a), (Json{{"fileState", "present"}, {"fileError", nullptr}}));
  EXPECT_EQ(stored(a), "present keep");

  EXPECT_EQ(check(empty), (Json{{"fileState", "unreadable"}, {"fileError", "The file is empty (0 bytes)"}}));
  EXPECT_EQ(error("check_asset_file", {{"assetId", "no-such-asset"}}), "Asset not found: no-such-asset");
}

// A card that is not mounted leaves its empty mount point behind: a rescan
// there answers an error and changes nothing, whichever way the folder is
// reached (a rescan, importing it again). The mount point is a real tmpfs
// when the test runs as root.
TEST_F(RescanTest, AFolderWithRowsWhereNoPhotoIsFoundChangesNothing) {
  fs::path mount_point = make_dir("card");
  const bool mounted = ::geteuid() == 0 && ::mount("card", mount_point.c_str(), "tmpfs", 0, "size=4m") == 0;
  if (!mounted) std::fprintf(stderr, "not root or no tmpfs: the card is an emptied folder\n");
  for (const char* name : {"a.nef", "b.jpg"}) write_file(mount_point / name, name[0] == 'b' ? jpeg_bytes() : "x");
  const std::string id = scan_folder(mount_point);
  ok("set_asset_rating", {{"assetId", id_of(id, "a.nef")}, {"ratingTag", "keep"}});
  const Json before = assets(id);
  const Json folder_before = folder(id);

  if (mounted) {
    ASSERT_EQ(::umount(mount_point.c_str()), 0);
  } else {
    for (const char* name : {"a.nef", "b.jpg"}) fs::remove(mount_point / name);
  }
  write_file(mount_point / "notes.txt", "not a photo");
  const std::string refusal = "No photos found in " + mount_point.string() + ": is the card or drive connected?";
  EXPECT_EQ(error("start_folder_scan", {{"folderId", id}}), refusal);
  EXPECT_EQ(ok("import_library_folder", {{"path", mount_point.string()}})["id"], id);
  EXPECT_EQ(error("start_folder_scan", {{"folderId", id}}), refusal);
  EXPECT_EQ(assets(id), before);
  Json after = folder(id);
  for (const char* key : {"scanStatus", "totalCount", "processedCount", "rawCount", "jpegCount"})
    EXPECT_EQ(after[key], folder_before[key]) << key;
  EXPECT_TRUE(logged("[WARN] " + refusal));
  EXPECT_EQ(events("scan://completed").size(), 1u);

  // A folder that never had rows completes empty as before.
  EXPECT_EQ(folder(scan_folder(make_dir("new and empty")))["scanStatus"], "ready");
}

TEST_F(RescanTest, FoldsRowsAnEarlierVersionStoredTwiceKeepingTheRatedOne) {
  fs::path dir = make_dir("doubled");
  for (const char* name : {"a.nef", "b.nef", "c.jpg"}) write_file(dir / name, name[0] == 'c' ? jpeg_bytes() : "x");
  std::string id = scan_folder(dir);
  // Copies of every row, as a second scan used to add; the copies of a.nef
  // and c.jpg carry the rating (and c.jpg's copy names the photo as its preview).
  exec("INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, extension, media_type, "
       "file_size, modified_at, rating_tag, created_at, updated_at) "
       "SELECT id || '-copy', folder_id, absolute_path, normalized_path, file_name, extension, media_type, file_size, "
       "modified_at, CASE WHEN file_name = 'b.nef' THEN 'none' ELSE 'keep' END, created_at, updated_at FROM photo_assets");
  give_preview(id_of(id, "c.jpg"), dir / "c.jpg");
  ASSERT_EQ(assets(id).size(), 6u);

  EXPECT_EQ(ok("start_folder_scan", {{"folderId", id}}), nullptr);
  Json rows = assets(id);
  ASSERT_EQ(rows.size(), 3u);
  for (const Json& a : rows) {
    const bool b = a["fileName"] == "b.nef";
    EXPECT_EQ(a["ratingTag"], b ? "none" : "keep") << a["fileName"];
    EXPECT_EQ(a["id"].get<std::string>().ends_with("-copy"), !b) << a["fileName"];
  }
  EXPECT_TRUE(fs::exists(dir / "c.jpg"));
  EXPECT_EQ(folder(id)["processedCount"], 2);

  // Scanning again changes nothing more.
  EXPECT_EQ(ok("start_folder_scan", {{"folderId", id}}), nullptr);
  EXPECT_EQ(assets(id), rows);
}

TEST_F(RescanTest, FailedStorePhaseKeepsEveryRowCacheFileAndTheFolderStatus) {
  struct Case {
    const char* trigger;
    const char* error;
  };
  for (const Case& c :
       {Case{"BEFORE UPDATE OF file_state ON photo_assets", "Failed to update file states: rows are precious"},
        Case{"BEFORE UPDATE OF file_size ON photo_assets", "Failed to update changed assets: rows are precious"},
                        Case{"BEFORE INSERT ON photo_assets", "Failed to insert asset: rows are precious"}}) {
    fs::path dir = make_dir(std::string("stuck-") + std::to_string(std::strlen(c.trigger)));
    for (const char* name : {"a.nef", "b.nef"}) write_file(dir / name, "x");
    std::string id = scan_folder(dir);
    std::string a = id_of(id, "a.nef"), b = id_of(id, "b.nef");
    give_preview(a, dir / "a.nef");
    give_preview(b, dir / "b.nef");
    const Json before = assets(id);
    fs::remove(dir / "b.nef");
    write_file(dir / "a.nef", "changed");
    write_file(dir / "new.nef", "x");
    exec(std::string("CREATE TRIGGER stuck ") + c.trigger + " BEGIN SELECT RAISE(ABORT, 'rows are precious'); END;");
    EXPECT_EQ(error("start_folder_scan", {{"folderId", id}}), c.error);
    exec("DROP TRIGGER stuck");
    EXPECT_EQ(assets(id), before) << c.trigger;
    EXPECT_EQ(folder(id)["scanStatus"], "ready") << c.trigger;
    for (const std::string& asset : {a, b})
      EXPECT_TRUE(fs::exists(cache_root() / "previews" / (asset + ".jpg"))) << c.trigger;
    auto guard = core_.db->lock();
    EXPECT_NE(sqlite3_get_autocommit(guard.get()), 0) << "transaction left open after " << c.trigger;
  }
}

// ---- cancellation ------------------------------------------------------------

TEST_F(FolderScanTest, CancelDuringTheWalkStoresNothingAndLeavesTheFolderIdle) {
  fs::path dir = make_dir("cancel");
  for (int i = 0; i < 25; ++i) write_file(dir / ("f" + std::to_string(i) + ".nef"), "x");
  for (const char* cancel_on : {"scan://started", "scan://progress"}) {
    std::string id = import_folder(dir);
    host_.on_event = [&](const std::string& event, const Json&) {
      if (event == cancel_on) ok("cancel_folder_scan", {{"folderId", id}});
    };
    EXPECT_EQ(ok("start_folder_scan", {{"folderId", id}}), nullptr) << cancel_on;
    host_.on_event = nullptr;
    EXPECT_EQ(folder(id)["scanStatus"], "idle") << cancel_on;
    EXPECT_TRUE(assets(id).empty()) << cancel_on;
  }
  EXPECT_TRUE(events("scan://completed").empty());
  EXPECT_FALSE(logged("Scan complete"));
}

TEST_F(FolderScanTest, ScanAfterACancelledScanRunsWithAFreshFlag) {
  fs::path dir = make_dir("retry");
  write_file(dir / "a.nef", "x");
  std::string id = import_folder(dir);
  host_.on_event = [&](const std::string& event, const Json&) {
    if (event == "scan://started") ok("cancel_folder_scan", {{"folderId", id}});
  };
  ok("start_folder_scan", {{"folderId", id}});
  host_.on_event = nullptr;
  // The cancelled scan's flag stays set until the next start replaces it.
  ok("cancel_folder_scan", {{"folderId", id}});
  ok("start_folder_scan", {{"folderId", id}});
  EXPECT_EQ(folder(id)["scanStatus"], "ready");
  EXPECT_EQ(assets(id).size(), 1u);
}

TEST_F(FolderScanTest, CancelForAFolderNotBeingScannedDoesNothing) {
  std::string id = scan_folder(make_dir("done"));
  EXPECT_EQ(ok("cancel_folder_scan", {{"folderId", id}}), nullptr);
  EXPECT_EQ(ok("cancel_folder_scan", {{"folderId", "no-such-folder"}}), nullptr);
  EXPECT_EQ(folder(id)["scanStatus"], "ready");
}

// ---- failures ----------------------------------------------------------------

TEST_F(FolderScanTest, UnknownFolderAndMissingDirectoryFailWithoutChanges) {
  EXPECT_EQ(error("start_folder_scan", {{"folderId", "no-such-folder"}}), "Folder not found: Query returned no rows");

  fs::path dir = make_dir("gone");
  std::string id = import_folder(dir);
  fs::remove(dir);
  EXPECT_EQ(error("start_folder_scan", {{"folderId", id}}), "Not a directory: " + dir.string());
  EXPECT_EQ(scalar("SELECT scan_status FROM library_folders WHERE id = ?1", {id}), "idle");

  write_file(dir, "now a file");
  EXPECT_EQ(error("start_folder_scan", {{"folderId", id}}), "Not a directory: " + dir.string());
  EXPECT_TRUE(host_.events().empty());
}

TEST_F(FolderScanTest, FolderThatCannotBeReadFailsItsScanInsteadOfCompletingEmpty) {
  // The folder is a directory when the scan checks it and something else
  // when the walk lists it. (Permissions would not do: tests may run as
  // root, who lists any folder.)
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> replace;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"vanished", [](const fs::path& dir) { fs::remove_all(dir); }, "No such file or directory"},
      {"a file in its place",
       [](const fs::path& dir) {
         fs::remove_all(dir);
         write_file(dir, "not a folder");
       },
       "Not a directory"},
  };
  for (const Case& c : cases) {
    fs::path dir = make_dir("unreadable " + c.name);
    write_file(dir / "a.nef", "x");
    std::string id = scan_folder(dir);  // a first scan stores one row
    host_.on_event = [&](const std::string& event, const Json&) {
      if (event == "scan://started") c.replace(dir);
    };
    const std::size_t completed_before = events("scan://completed").size();
    EXPECT_EQ(error("start_folder_scan", {{"folderId", id}}), "Cannot read folder " + dir.string() + ": " + c.reason)
        << c.name;
    host_.on_event = nullptr;

    Json f = folder(id);
    EXPECT_EQ(f["scanStatus"], "error") << c.name;
    EXPECT_EQ(f["totalCount"], 1) << c.name;  // the last completed scan's figure
    EXPECT_EQ(assets(id).size(), 1u) << c.name;
    EXPECT_EQ(events("scan://completed").size(), completed_before) << c.name;
    EXPECT_TRUE(logged("[WARN] Cannot read folder " + dir.string() + ": " + c.reason)) << c.name;
  }
}

TEST_F(FolderScanTest, FailingInsertStoresNothingAndPutsTheFolderBack) {
  // The third insert fails, whether SQLite keeps the enclosing transaction
  // (ABORT) or throws it away (ROLLBACK).
  for (const char* raise : {"ABORT", "ROLLBACK"}) {
    fs::path dir = make_dir(std::string("insert-") + raise);
    for (int i = 0; i < 5; ++i) write_file(dir / ("f" + std::to_string(i) + ".nef"), "x");
    std::string id = import_folder(dir);
    exec(std::string("CREATE TRIGGER third_insert_fails BEFORE INSERT ON photo_assets "
                     "WHEN (SELECT COUNT(*) FROM photo_assets WHERE folder_id = NEW.folder_id) >= 2 "
                     "BEGIN SELECT RAISE(") +
         raise + ", 'disk says no'); END;");
    EXPECT_EQ(error("start_folder_scan", {{"folderId", id}}), "Failed to insert asset: disk says no") << raise;
    exec("DROP TRIGGER third_insert_fails");

    EXPECT_EQ(scalar("SELECT COUNT(*) FROM photo_assets WHERE folder_id = ?1", {id}), "0") << raise;
    EXPECT_EQ(scalar("SELECT scan_status FROM library_folders WHERE id = ?1", {id}), "idle") << raise;
    auto guard = core_.db->lock();
    EXPECT_NE(sqlite3_get_autocommit(guard.get()), 0) << "transaction left open after " << raise;
  }
  EXPECT_TRUE(events("scan://completed").empty());
}

TEST_F(FolderScanTest, CatalogueChecksHoldAgainAfterAScanSucceedsOrFails) {
  // The store phase inserts with CHECK constraints off; afterwards a bad
  // value must be refused again, whichever way the scan ended.
  auto checks_refuse_bad_values = [&] {
    auto guard = core_.db->lock();
    return !sql::exec(guard.get(), "UPDATE photo_assets SET rating_tag = 'bogus'");
  };
  fs::path dir = make_dir("checks");
  for (const char* name : {"a.nef", "b.nef", "c.nef"}) write_file(dir / name, "x");
  std::string id = scan_folder(dir);
  EXPECT_TRUE(checks_refuse_bad_values()) << "after a completed scan";

  exec("CREATE TRIGGER all_fail BEFORE INSERT ON photo_assets BEGIN SELECT RAISE(ABORT, 'no'); END;");
  write_file(dir / "d.nef", "x");  // a new file, so the rescan inserts
  EXPECT_EQ(error("start_folder_scan", {{"folderId", id}}), "Failed to insert asset: no");
  exec("DROP TRIGGER all_fail");
  EXPECT_TRUE(checks_refuse_bad_values()) << "after a failed scan";
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM photo_assets WHERE rating_tag = 'bogus'"), "0");
}

TEST_F(FolderScanTest, FailingFinalUpdateStoresNothing) {
  fs::path dir = make_dir("final");
  for (const char* name : {"a.nef", "b.nef", "c.nef"}) write_file(dir / name, "x");
  std::string id = import_folder(dir);
  exec(
      "CREATE TRIGGER no_ready BEFORE UPDATE ON library_folders WHEN NEW.scan_status = 'ready' "
      "BEGIN SELECT RAISE(ABORT, 'folder locked'); END;");
  EXPECT_EQ(error("start_folder_scan", {{"folderId", id}}), "Failed to update folder: folder locked");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM photo_assets WHERE folder_id = ?1", {id}), "0");
  EXPECT_EQ(scalar("SELECT scan_status FROM library_folders WHERE id = ?1", {id}), "idle");
  EXPECT_TRUE(events("scan://completed").empty());
}

TEST_F(FolderScanTest, FilesThatVanishDuringTheWalkAreSkipped) {
  fs::path dir = make_dir("vanish");
  for (int i = 0; i < 25; ++i) write_file(dir / ("f" + std::to_string(i) + ".jpg"), jpeg_bytes());
  // At the first progress event every file still on disk disappears,
  // including those the walk has listed but not reached yet.
  host_.on_event = [&](const std::string& event, const Json&) {
    if (event == "scan://progress")
      for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
  };
  std::string id = scan_folder(dir);
  EXPECT_EQ(folder(id)["totalCount"], 10);
  EXPECT_EQ(assets(id).size(), 10u);
}

}  // namespace
}  // namespace loupewise
