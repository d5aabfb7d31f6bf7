// The built executable: user commands, a graceful stop on SIGTERM or SIGINT
// in the middle of uploads, and backups taken while it serves.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <unordered_set>

#include "catalog/sqlite.h"
#include "cli/data_dir.h"
#include "testing/temp_dir_test_support.h"
#include "tests/child_service_test_support.h"
#include "tests/jpeg_test_support.h"

namespace loupewise::proofing::testing {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class ProcessTest : public ::testing::Test {
 protected:
  void add_user(const std::string& email = "ana@example.com") {
    auto added = run_command({"add-user", "--data-dir", dir.path().string(), email}, "correct horse\n");
    ASSERT_EQ(added.exit_code, 0) << added.output;
  }
  static httplib::Client client_of(const ChildService& service) {
    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(20, 0);
    return client;
  }
  static std::string sign_in(const ChildService& service, const std::string& password = "correct horse") {
    auto answer = client_of(service).Post(
        "/api/desktop/session", json{{"email", "ana@example.com"}, {"password", password}}.dump(), "application/json");
    if (!answer || answer->status != 200) return {};
    return json::parse(answer->body)["accessToken"];
  }
  static std::string create_project(const ChildService& service, const std::string& token, const std::string& name) {
    auto answer = client_of(service).Post("/api/desktop/projects", {{"Authorization", "Bearer " + token}},
                                          json{{"name", name}, {"selectionLimit", 2}}.dump(), "application/json");
    if (!answer || answer->status != 201) return {};
    return json::parse(answer->body)["project"]["id"];
  }

  ::loupewise::testing::TempDir dir;
};

TEST_F(ProcessTest, UserCommandsManageAccountsInTheDataFolder) {
  add_user();
  auto again = run_command({"add-user", "--data-dir", dir.path().string(), "ana@example.com"}, "other password\n");
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_NE(again.output.find("already exists"), std::string::npos) << again.output;
  auto short_password = run_command({"add-user", "--data-dir", dir.path().string(), "bob@example.com"}, "short\n");
  EXPECT_EQ(short_password.exit_code, 1);
  auto changed = run_command({"set-password", "--data-dir", dir.path().string(), "ana@example.com"}, "battery staple\n");
  EXPECT_EQ(changed.exit_code, 0) << changed.output;
  {
    ChildService service(dir.path());
    EXPECT_TRUE(sign_in(service).empty());
    EXPECT_FALSE(sign_in(service, "battery staple").empty());
  }
  EXPECT_EQ(run_command({"remove-user", "--data-dir", dir.path().string(), "ana@example.com"}).exit_code, 0);
  EXPECT_EQ(run_command({"remove-user", "--data-dir", dir.path().string(), "ana@example.com"}).exit_code, 1);
  EXPECT_EQ(run_command({"no-such-command"}).exit_code, 2);
}

// Sets an environment variable for this process and the commands it starts,
// and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(ProcessTest, WithoutADataDirTheCommandsUseTheXdgDataFolder) {
  struct Case {
    const char* name;
    std::string xdg_data_home;
    std::filesystem::path expected;
  };
  const Case cases[] = {
      {"XDG_DATA_HOME set", (dir.path() / "xdg").string(), dir.path() / "xdg" / "loupewise-proofing"},
      // A relative XDG_DATA_HOME is not valid and is ignored.
      {"XDG_DATA_HOME relative", "relative/data", dir.path() / "home" / ".local" / "share" / "loupewise-proofing"},
  };
  ScopedEnv home("HOME", (dir.path() / "home").string());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg_data_home);
    auto added = run_command({"add-user", "ana@example.com"}, "correct horse\n");
    ASSERT_EQ(added.exit_code, 0) << added.output;
    EXPECT_TRUE(std::filesystem::exists(c.expected / "proofing.db"));
    auto copy = dir.path() / (std::string(c.name) + ".db");
    auto backup = run_command({"backup", copy.string()});
    EXPECT_EQ(backup.exit_code, 0) << backup.output;
    auto db = sql::open(copy.string(), SQLITE_OPEN_READONLY);
    ASSERT_TRUE(db);
    sql::Statement users(db->get(), "SELECT email FROM users");
    ASSERT_TRUE(users.step().value_or(false));
    EXPECT_EQ(users.text(0), "ana@example.com");
  }
}

// Photo rows and photo files of the data folder, as a set of blob keys each.
struct PhotoState {
  std::unordered_set<std::string> rows;
  std::unordered_set<std::string> files;
  std::size_t partial_files = 0;
};

PhotoState photo_state(const std::filesystem::path& data_dir) {
  PhotoState state;
  auto db = sql::open(database_path(data_dir).string(), SQLITE_OPEN_READONLY);
  sql::Statement rows(db->get(), "SELECT blob_key FROM photos");
  while (rows.step().value_or(false)) state.rows.insert(rows.text(0));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data_dir / "photos")) {
    if (!entry.is_regular_file()) continue;
    auto name = entry.path().filename().string();
    if (name.ends_with(".jpg")) state.files.insert(name.substr(0, name.size() - 4));
    else ++state.partial_files;
  }
  return state;
}

TEST_F(ProcessTest, TheHolderSeesFailedSignInsInListUsersAndTheLog) {
  add_user();
  add_user("bob@example.com");
  {
    ChildService service(dir.path());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(sign_in(service, "wrong horse").empty());
    EXPECT_NE(service.output().find("[WARN] Failed sign-in for ana@example.com: 3 since the last successful sign-in"),
              std::string::npos)
        << service.output();
  }
  auto listed = run_command({"list-users", "--data-dir", dir.path().string()});
  ASSERT_EQ(listed.exit_code, 0) << listed.output;
  std::istringstream lines(listed.output);
  std::string header, ana, bob;
  std::getline(lines, header);
  std::getline(lines, ana);
  std::getline(lines, bob);
  EXPECT_NE(header.find("FAILED SINCE"), std::string::npos) << listed.output;
  EXPECT_TRUE(ana.starts_with("ana@example.com")) << listed.output;
  EXPECT_NE(ana.find(" 3 "), std::string::npos) << ana;
  EXPECT_NE(ana.find(" UTC"), std::string::npos) << ana;  // when the last one failed
  EXPECT_NE(bob.find("never"), std::string::npos) << bob;
}

TEST_F(ProcessTest, StopSignalsDuringUploadsLeaveNoOrphanRowOrFile) {
  for (int signal_number : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal_number == SIGTERM ? "SIGTERM" : "SIGINT");
    ::loupewise::testing::TempDir data;
    ASSERT_EQ(run_command({"add-user", "--data-dir", data.path().string(), "ana@example.com"}, "correct horse\n")
                  .exit_code,
              0);
    ChildService service(data.path());
    auto token = sign_in(service);
    auto project = create_project(service, token, "Uploads");
    ASSERT_FALSE(project.empty());

    std::atomic<int> acknowledged = 0;
    std::thread uploader([&] {
      auto jpeg = make_jpeg(600, 400, 1);
      for (int i = 0; i < 10000; ++i) {
        httplib::MultipartFormDataItems items = {{"file", jpeg, "p.jpg", "image/jpeg"},
                                                 {"originalFileName", "p" + std::to_string(i) + ".jpg", "", ""}};
        auto answer = client_of(service).Post("/api/desktop/projects/" + project + "/photos",
                                              {{"Authorization", "Bearer " + token}}, items);
        if (!answer || answer->status != 201) return;
        ++acknowledged;
      }
    });
    while (acknowledged < 5) std::this_thread::sleep_for(5ms);
    service.signal(signal_number);
    auto exit_code = service.wait(20s);
    uploader.join();
    ASSERT_EQ(exit_code, 0) << service.output();
    EXPECT_NE(service.output().find("the database is closed"), std::string::npos) << service.output();

    auto state = photo_state(data.path());
    EXPECT_EQ(state.rows, state.files);
    EXPECT_EQ(state.partial_files, 0u);
    EXPECT_GE(state.rows.size(), static_cast<std::size_t>(acknowledged.load()));
    EXPECT_LE(state.rows.size(), static_cast<std::size_t>(acknowledged.load()) + 1);
  }
}

TEST_F(ProcessTest, BackupWhileServingHoldsEveryCommittedProject) {
  add_user();
  ChildService service(dir.path());
  auto token = sign_in(service);
  std::vector<std::string> committed;
  for (int i = 0; i < 20; ++i) committed.push_back(create_project(service, token, "Project " + std::to_string(i)));

  // Projects keep arriving while the copy is taken.
  std::atomic<bool> writing = true;
  std::thread writer([&] {
    for (int i = 0; writing && i < 500; ++i) create_project(service, token, "Later " + std::to_string(i));
  });
  auto backup_file = dir.path() / "copy" / "proofing-backup.db";
  std::filesystem::create_directories(backup_file.parent_path());
  auto backup = run_command({"backup", "--data-dir", dir.path().string(), backup_file.string()});
  writing = false;
  writer.join();
  ASSERT_EQ(backup.exit_code, 0) << backup.output;

  auto db = sql::open(backup_file.string(), SQLITE_OPEN_READONLY);
  ASSERT_TRUE(db);
  sql::Statement check(db->get(), "PRAGMA integrity_check");
  ASSERT_TRUE(check.step().value_or(false));
  EXPECT_EQ(check.text(0), "ok");
  std::unordered_set<std::string> copied;
  sql::Statement ids(db->get(), "SELECT id FROM projects");
  while (ids.step().value_or(false)) copied.insert(ids.text(0));
  for (const auto& id : committed) EXPECT_TRUE(copied.contains(id)) << id;
  // The service is still serving.
  EXPECT_FALSE(create_project(service, token, "After").empty());
}

TEST_F(ProcessTest, BackupOfAStoppedServiceAndOfAMissingFolder) {
  add_user();
  auto backup_file = dir.path() / "stopped.db";
  auto copied = run_command({"backup", "--data-dir", dir.path().string(), backup_file.string()});
  EXPECT_EQ(copied.exit_code, 0) << copied.output;
  EXPECT_TRUE(std::filesystem::exists(backup_file));
  auto missing = run_command({"backup", "--data-dir", (dir.path() / "none").string(), backup_file.string()});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.output.find("Backup failed"), std::string::npos);
}

}  // namespace
}  // namespace loupewise::proofing::testing
