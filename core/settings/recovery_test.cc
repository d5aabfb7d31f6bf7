/*
 * Runs the save, load and cleanup commands for recovery documents and checks both the JSON reply
 * and what is left in the folder. Failures are provoked with real file system conditions, such as
 * directories standing where files belong, a lowered file-size limit and modification times set
 * back by days. Several expected messages are therefore the operating system's own texts. The
 * tests of failed saves also compare the earlier document byte for byte and look for leftover
 * temporary files.
 */
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "app/file_io.h"
#include "settings/settings_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

// activeFolderId stands before activeFilter, which sorting would turn round, so comparing the
// saved text also shows that key order is kept. savedAt does not fit in 32 bits.
const Json kWorkspace = {{"activeFolderId", "4f1c2d7e-0c1b-4b7a-9d0e-5a6b7c8d9e0f"},
                         {"activeFilter", "keep"},
                         {"currentAssetIndex", 42},
                         {"savedAt", 1772355907000}};

// Builds the JSON form of a RecoveryError. Without a key it holds the type alone, as for
// FileNotFound.
Json error_of(const char* type, const char* key = nullptr, Json value = nullptr) {
  Json e = {{"type", type}};
  if (key) e[key] = std::move(value);
  return e;
}

// A failed read is reported and gives "". ASSERT_TRUE cannot be used in a function that returns a
// value.
std::string file_text(const fs::path& path) {
  auto text = read_file_text(path);
  EXPECT_TRUE(text) << path;
  return text.value_or("");
}

class RecoveryTest : public testing::SettingsTest {
 protected:
  fs::path dir() const { return app_dir() / "recovery"; }
  Outcome save(const std::string& name, const Json& data) {
    return invoke("save_emergency_data", {{"filename", name}, {"data", data}});
  }
  Outcome load(const std::string& name) { return invoke("load_emergency_data", {{"filename", name}}); }
  Outcome cleanup() { return invoke("cleanup_old_recovery_files"); }

  // Directory order is unspecified, so the names are sorted before they are compared. A missing
  // folder gives an empty list, the same as an empty one.
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    if (fs::exists(dir()))
      for (const auto& e : fs::directory_iterator(dir())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(RecoveryTest, SavedDocumentIsPrettyJsonBesideTheDataFolderAndLoadsBack) {
  auto saved = save("culling-session", kWorkspace);
  ASSERT_TRUE(saved.ok) << saved.value;
  EXPECT_TRUE(saved.value.is_null());
  EXPECT_EQ(listing(), std::vector<std::string>{"culling-session.json"});
  EXPECT_EQ(file_text(dir() / "culling-session.json"),
            "{\n"
            "  \"activeFolderId\": \"4f1c2d7e-0c1b-4b7a-9d0e-5a6b7c8d9e0f\",\n"
            "  \"activeFilter\": \"keep\",\n"
            "  \"currentAssetIndex\": 42,\n"
            "  \"savedAt\": 1772355907000\n"
            "}");
  EXPECT_TRUE(logged("[loupewise_lib::commands::recovery][INFO] Saving emergency data to file: culling-session"));
  EXPECT_TRUE(logged("[INFO] Successfully saved emergency data to " + (dir() / "culling-session.json").string()));

  auto loaded = load("culling-session");
  ASSERT_TRUE(loaded.ok) << loaded.value;
  EXPECT_EQ(loaded.value, kWorkspace);
  // Equal text also means the keys came back in the same order.
  EXPECT_EQ(loaded.value.dump(), kWorkspace.dump());
  EXPECT_TRUE(logged("[INFO] Loading emergency data from file: culling-session"));
  EXPECT_TRUE(logged("[INFO] Successfully loaded emergency data"));

  // A later save replaces the document; any JSON value is a document.
  const Json others[] = {Json::array({1, "two", nullptr}), Json("crash at 12:00"), Json(nullptr), Json(2.5)};
  for (const auto& value : others) {
    ASSERT_TRUE(save("culling-session", value).ok);
    EXPECT_EQ(load("culling-session").value, value);
  }
  EXPECT_EQ(listing(), std::vector<std::string>{"culling-session.json"});
}

TEST_F(RecoveryTest, NamesAreCheckedBeforeAnythingIsTouched) {
  struct Case {
    std::string name;
    const char* message;  // nullptr: accepted
    // nullptr where the name on disk is not compared.
    const char* file;
  };
  const char* kInvalid = "Invalid filename: only alphanumeric characters, dashes, underscores, and dots allowed";
  // The lengths 101 and 100 lie on either side of the limit. One dot inside a name is accepted,
  // while a second dot, or one at the start or end, is refused in these cases. ".json" is added to
  // an accepted name, so "state.old" becomes state.old.json.
  const Case cases[] = {
      {"", "Filename cannot be empty", nullptr},
      {std::string(101, 'a'), "Filename too long (max 100 characters)", nullptr},
      {"a/b", kInvalid, nullptr},
      {"../escape", kInvalid, nullptr},
      {"crash report", kInvalid, nullptr},
      {"state.old.json", kInvalid, nullptr},
      {".hidden", kInvalid, nullptr},
      {"state.", kInvalid, nullptr},
      {"state.old", nullptr, "state.old.json"},
      {std::string(100, 'b'), nullptr, nullptr},
      {"crash_2026-03-01", nullptr, "crash_2026-03-01.json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Documents of earlier cases must go, since listing() is compared with this case's file alone.
    fs::remove_all(dir());
    auto saved = save(c.name, kWorkspace);
    // The load must give the name's own error too. FileNotFound would mean it had gone to the disk
    // before checking the name.
    auto loaded = load(c.name);
    if (c.message) {
      const Json expected = error_of("ValidationError", "message", c.message);
      EXPECT_EQ(saved.value, expected);
      EXPECT_EQ(loaded.value, expected);
      EXPECT_FALSE(saved.ok || loaded.ok);
      EXPECT_TRUE(listing().empty());
      // Joined to the folder unchecked, "../escape" would have landed here, one level up.
      EXPECT_FALSE(fs::exists(app_dir() / "escape.json"));
    } else {
      EXPECT_TRUE(saved.ok) << saved.value;
      EXPECT_EQ(loaded.value, kWorkspace);
      if (c.file) EXPECT_EQ(listing(), std::vector<std::string>{c.file});
    }
  }
}

TEST_F(RecoveryTest, PrettyTextOverTenMebibytesIsRefusedAndTheOldDocumentStays) {
  ASSERT_TRUE(save("big", kWorkspace).ok);
  const std::string before = file_text(dir() / "big.json");

  // A JSON string's text is its characters plus two quotes.
  auto refused = save("big", Json(std::string(10485759, 'x')));
  // 10485759 characters and two quotes make 10485761 bytes, one over the limit.
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, (Json{{"type", "DataTooLarge"}, {"max_bytes", 10485760}}));
  EXPECT_EQ(file_text(dir() / "big.json"), before);
  EXPECT_EQ(listing(), std::vector<std::string>{"big.json"});

  // 10485758 characters and two quotes make exactly 10485760 bytes, which is still accepted.
  auto at_limit = save("big", Json(std::string(10485758, 'x')));
  ASSERT_TRUE(at_limit.ok) << at_limit.value;
  EXPECT_EQ(fs::file_size(dir() / "big.json"), 10485760u);
}

TEST_F(RecoveryTest, LoadReportsMissingUnreadableAndBrokenDocuments) {
  auto missing = load("culling-session");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.value, error_of("FileNotFound"));
  EXPECT_TRUE(logged("[INFO] Recovery file not found: " + (dir() / "culling-session.json").string()));

  // The load above has already created the folder through recovery_dir. Without it the stream
  // could not open, and it would not say so.
  std::ofstream(dir() / "broken.json") << "{\"activeFolderId\": ";
  auto broken = load("broken");
  EXPECT_FALSE(broken.ok);
  EXPECT_EQ(broken.value["type"], "ParseError");
  EXPECT_TRUE(broken.value["message"].get<std::string>().find("parse error") != std::string::npos) << broken.value;
  EXPECT_TRUE(logged("[ERROR] Failed to parse recovery JSON: "));

  // Opening the stream is enough to create the file. No text at all is a parse error, not a null
  // document.
  std::ofstream(dir() / "empty.json");
  EXPECT_EQ(load("empty").value["type"], "ParseError");

  // Something exists at the path, so the load gets past its FileNotFound check and fails at the
  // read.
  fs::create_directory(dir() / "folder.json");
  auto unreadable = load("folder");
  EXPECT_EQ(unreadable.value, error_of("IoError", "message", "Is a directory"));
  EXPECT_TRUE(logged("[ERROR] Failed to read recovery file: Is a directory"));
}

TEST_F(RecoveryTest, FailedWriteOrRenameKeepsTheOldDocumentWhole) {
  ASSERT_TRUE(save("state", kWorkspace).ok);
  const std::string before = file_text(dir() / "state.json");

  // The temporary name is taken by a directory: the write fails.
  fs::create_directories(dir() / "state.tmp" / "inside");
  auto unwritable = save("state", Json::array({1, 2, 3}));
  EXPECT_EQ(unwritable.value, error_of("IoError", "message", "Is a directory"));
  EXPECT_TRUE(logged("[ERROR] Failed to write emergency data file: Is a directory"));
  EXPECT_EQ(file_text(dir() / "state.json"), before);
  // The unlink after a failed write does not remove directories, so this one and its content
  // survive.
  EXPECT_TRUE(fs::exists(dir() / "state.tmp" / "inside"));
  fs::remove_all(dir() / "state.tmp");

  // The document's name is taken by a directory: the rename fails and the
  // temporary file goes.
  fs::create_directories(dir() / "other.json" / "inside");
  auto unrenamable = save("other", kWorkspace);
  EXPECT_FALSE(unrenamable.ok);
  // The temporary file could be written here, so the error comes from the rename.
  EXPECT_EQ(unrenamable.value["type"], "IoError");
  EXPECT_TRUE(logged("[ERROR] Failed to finalize emergency data file: "));
  EXPECT_FALSE(fs::exists(dir() / "other.tmp"));
  EXPECT_TRUE(fs::exists(dir() / "other.json" / "inside"));
}

// A disk that fills up during the write, made with the process's file-size
// limit: the write stops part way, the old document stays whole and no
// temporary file is left behind.
TEST_F(RecoveryTest, DiskFullDuringSaveKeepsTheOldDocumentWhole) {
  ASSERT_TRUE(save("culling-session", kWorkspace).ok);
  const std::string before = file_text(dir() / "culling-session.json");

  rlimit saved_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit), 0);
  // By default this signal ends the process when a write passes the limit. With it ignored, the
  // write fails with "File too large" instead.
  auto saved_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved_limit;
  // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
  // without special rights.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // 100000 characters against a limit of 4096 bytes, so the write cannot finish.
  auto full = save("culling-session", Json(std::string(100000, 'x')));
  // The limit and the handler go back before any check, so a failing check can neither return
  // early nor write its report under them.
  setrlimit(RLIMIT_FSIZE, &saved_limit);
  std::signal(SIGXFSZ, saved_handler);

  EXPECT_EQ(full.value, error_of("IoError", "message", "File too large"));
  EXPECT_EQ(file_text(dir() / "culling-session.json"), before);
  EXPECT_EQ(listing(), std::vector<std::string>{"culling-session.json"});
  EXPECT_EQ(load("culling-session").value, kWorkspace);
}

TEST_F(RecoveryTest, ConcurrentSavesOfOneNameNeverMixTheirBytes) {
  // The documents differ in length, letter and JSON type, so mixed bytes would either fail to
  // parse or match neither value.
  const Json a = Json::array({std::string(300000, 'a')});
  const Json b = Json::object({{"b", std::string(200000, 'b')}});
  // Each save has to succeed as well. If saves overlapped, one could rename the shared temporary
  // file away before the other got to its own rename.
  auto writer = [this](const Json& value) {
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(save("shared", value).ok);
  };
  std::thread first(writer, a);
  std::thread second(writer, b);
  first.join();
  second.join();
  auto loaded = load("shared");
  ASSERT_TRUE(loaded.ok) << loaded.value.dump().substr(0, 200);
  // Either thread may have saved last, so both documents are right.
  EXPECT_TRUE(loaded.value == a || loaded.value == b);
  EXPECT_EQ(listing(), std::vector<std::string>{"shared.json"});
}

TEST_F(RecoveryTest, UnavailableRecoveryDirectoryIsAnIoErrorForEveryCommand) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string message_start;
  };
  // The order matters. The plain file left by the first case does no harm in the second, because
  // recovery_dir asks the host before it touches the disk. The other way round, the failing host
  // would hide the plain file.
  const Case cases[] = {
      {"a file named recovery", [this] { std::ofstream(dir()) << "x"; }, "Failed to create recovery directory: "},
      {"no app data directory", [this] { host_.fail_app_data_dir("HOME is not set"); },
       "Failed to get app data directory: HOME is not set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    // The name is a valid one, so save and load get past the name check and reach the folder.
    const Outcome outcomes[] = {save("culling-session", kWorkspace), load("culling-session"), cleanup()};
    for (const auto& outcome : outcomes) {
      EXPECT_FALSE(outcome.ok);
      EXPECT_EQ(outcome.value["type"], "IoError");
      EXPECT_TRUE(outcome.value["message"].get<std::string>().starts_with(c.message_start)) << outcome.value;
    }
  }
}

TEST_F(RecoveryTest, CleanupRemovesOnlyJsonDocumentsOlderThanSevenDays) {
  // With nothing to remove, the cleanup still creates the folder, which the files below need.
  auto cleared = cleanup();
  ASSERT_TRUE(cleared.ok) << cleared.value;
  EXPECT_EQ(cleared.value, 0);
  EXPECT_TRUE(fs::is_directory(dir()));

  // Ages are whole days back from now, so 6 and 8 stay clear of the seven-day limit however long
  // the test takes.
  const auto now = fs::file_time_type::clock::now();
  const auto days = [](int n) { return std::chrono::hours(24 * n); };
  struct File {
    const char* name;
    int age_days;
    bool removed;
  };
  // Age counts only for names ending in .json: old.tmp stays at 30 days, and so do SHOUTING.JSON,
  // because of its case, and notes.json.bak, because of its last extension.
  const File files[] = {
      {"old.json", 8, true},        {"culling-session.json", 6, false}, {"old.tmp", 30, false},
      {"SHOUTING.JSON", 8, false},  {"notes.json.bak", 8, false},       {"crash.report.json", 9, true},
  };
  for (const auto& f : files) {
    // The stream closes at the end of this statement, so the time set next is not overwritten by a
    // later write.
    std::ofstream(dir() / f.name) << "{}";
    fs::last_write_time(dir() / f.name, now - days(f.age_days));
  }
  fs::create_directory(dir() / "folder.json");
  // This folder passes both the name and the age test, so the cleanup tries to unlink it, is
  // refused and goes on.
  fs::last_write_time(dir() / "folder.json", now - days(8));

  // The first cleanup logged its start too, so its lines are dropped to let the checks below speak
  // for the second.
  lines_.clear();
  auto removed = cleanup();
  ASSERT_TRUE(removed.ok) << removed.value;
  // old.json and crash.report.json; the folder that could not be removed is not counted.
  EXPECT_EQ(removed.value, 2);
  for (const auto& f : files) EXPECT_EQ(fs::exists(dir() / f.name), !f.removed) << f.name;
  EXPECT_TRUE(fs::exists(dir() / "folder.json"));
  EXPECT_TRUE(logged("[INFO] Cleaning up old recovery files"));
  EXPECT_TRUE(logged("[INFO] Removed old recovery file: " + (dir() / "old.json").string()));
  EXPECT_TRUE(logged("[WARN] Failed to remove old recovery file: Is a directory"));
  EXPECT_TRUE(logged("[INFO] Cleanup complete. Removed 2 old recovery files"));
}

}  // namespace
}  // namespace loupewise
