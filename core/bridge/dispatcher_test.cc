#include "bridge/dispatcher.h"

#include <gtest/gtest.h>

#include "bridge/command_table.h"
#include "catalog/db_state.h"
#include "testing/fake_host_test_support.h"

namespace loupewise {
namespace {

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() : host_("/nonexistent"), dispatcher_(host_, std::make_shared<DbState>(sql::Connection())) {
    // Every command answers the arguments it was handed, so a test sees
    // exactly what decoding produced and whether the handler ran.
    for (const auto& command : command_table())
      dispatcher_.bind(command.name, [this](const Json& args, CommandContext&) {
        ++runs_;
        return Outcome::success(args);
      });
  }

  testing::FakeHost host_;
  Dispatcher dispatcher_;
  int runs_ = 0;
};

TEST(CommandTable, HoldsUniqueCommands) {
  auto table = command_table();
  for (const auto& spec : table) EXPECT_EQ(find_command(spec.name), &spec);
  int recovery = 0;
  for (const auto& spec : table) recovery += spec.recovery_errors;
  EXPECT_EQ(recovery, 3);
}

TEST_F(DispatcherTest, RejectedRequestsNeverRunTheCommand) {
  struct Case {
    const char* command;
    const char* args;
    const char* key;  // named in the error
  } cases[] = {
      {"get_assets_window", R"({"folderId":"f","filter":"all","offset":"0","limit":10})", "offset"},
      {"get_assets_window", R"({"folderId":"f","filter":"all","offset":1.5,"limit":10})", "offset"},
      {"get_assets_window", R"({"folderId":"f","filter":"all","offset":0,"limit":2147483648})", "limit"},
      {"get_assets_window", R"({"folderId":"f","filter":"all","offset":0})", "limit"},
      {"set_asset_rating", R"({"asset_id":"a","ratingTag":"keep"})", "assetId"},
      {"set_asset_rating", R"({"assetId":7,"ratingTag":"keep"})", "assetId"},
      {"set_asset_ratings_batch", R"({"ratings":[["a"]]})", "ratings"},
      {"set_asset_ratings_batch", R"({"ratings":[["a",1]]})", "ratings"},
      {"match_selection_sources", R"({"fileNames":["a",2]})", "fileNames"},
      {"save_preferences", R"({"preferences":{"language":"en"}})", "preferences"},
      {"set_shortcut_binding", R"({"binding":{"id":"x"}})", "binding"},
      {"send_native_notification", R"({"body":"b"})", "title"},
      {"start_folder_scan", R"(null)", "folderId"},
  };
  for (const auto& c : cases) {
    auto outcome = dispatcher_.invoke(c.command, Json::parse(c.args));
    ASSERT_FALSE(outcome.ok) << c.command << " " << c.args;
    std::string error = outcome.value.get<std::string>();
    EXPECT_NE(error.find(std::string("`") + c.key + "`"), std::string::npos) << error;
    EXPECT_NE(error.find(c.command), std::string::npos) << error;
  }
  EXPECT_EQ(runs_, 0);
}

TEST_F(DispatcherTest, PathArgumentsWithANulAreRefused) {
  // The system would cut each of these paths short at the NUL and reach
  // another file or folder than the one named.
  const std::string nul("\0", 1);
  struct Case {
    const char* command;
    Json args;
    const char* key;
  };
  const Case cases[] = {
      {"reveal_in_file_manager", {{"path", "/photos/a.jpg" + nul + "/../x"}}, "path"},
      {"import_library_folder", {{"path", "/photos" + nul + "x"}}, "path"},
      {"export_keep_photos", {{"folderId", "f"}, {"targetDir", "/out" + nul + "x"}}, "targetDir"},
      {"export_selection_sources",
       {{"sourcePaths", Json::array({"/a.jpg", "/b.jpg" + nul})}, {"targetDir", "/out"}},
       "sourcePaths"},
      {"export_selection_sources", {{"sourcePaths", Json::array({"/a.jpg"})}, {"targetDir", nul}}, "targetDir"},
      {"scan_pair_matches", {{"rawDir", "/raw"}, {"jpegDir", "/jpg" + nul}, {"direction", "x"}}, "jpegDir"},
      {"copy_matched_files", {{"filePaths", Json::array({nul + "/a.nef"})}, {"targetDir", "/out"}}, "filePaths"},
  };
  for (const auto& c : cases) {
    auto outcome = dispatcher_.invoke(c.command, c.args);
    ASSERT_FALSE(outcome.ok) << c.command << " " << c.key;
    EXPECT_EQ(outcome.value, std::string("invalid args `") + c.key + "` for command `" + c.command +
                                 "`: a path must not contain a NUL character");
  }
  EXPECT_EQ(runs_, 0);
  // Other texts may hold one; they name no file.
  EXPECT_TRUE(dispatcher_.invoke("get_asset_detail", {{"assetId", "a" + nul}}).ok);
}

TEST_F(DispatcherTest, AcceptedRequestsAreNormalised) {
  auto match = dispatcher_.invoke("match_selection_sources", Json::parse(R"({"fileNames":["a.jpg"]})"));
  ASSERT_TRUE(match.ok) << match.value;
  EXPECT_EQ(match.value.dump(), R"({"folderId":null,"fileNames":["a.jpg"]})");

  auto window = dispatcher_.invoke(
      "get_assets_window", Json::parse(R"({"folderId":"f","filter":"all","offset":-3,"limit":2147483647,"x":1})"));
  ASSERT_TRUE(window.ok) << window.value;
  EXPECT_EQ(window.value.dump(),
            R"({"folderId":"f","filter":"all","offset":-3,"limit":2147483647,)"
            R"("starsAtLeast":null,"starsExactly":null,"colorLabels":null,"possiblyBlurry":null})");

  auto prefs = dispatcher_.invoke("save_preferences", Json::parse(R"({"preferences":{"theme":"dark"}})"));
  ASSERT_TRUE(prefs.ok);
  EXPECT_EQ(prefs.value["preferences"]["auto_advance_after_rating"], true);

  auto data = dispatcher_.invoke("save_emergency_data", Json::parse(R"({"filename":"f"})"));
  ASSERT_TRUE(data.ok);
  EXPECT_TRUE(data.value["data"].is_null());
  EXPECT_EQ(runs_, 4);
}

TEST_F(DispatcherTest, UnknownCommandIsRefused) {
  auto outcome = dispatcher_.invoke("delete_everything", Json::object());
  ASSERT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.value, "Unknown command: delete_everything");
  EXPECT_FALSE(dispatcher_.invoke("List_Folders", Json::object()).ok);
  EXPECT_EQ(runs_, 0);
}

TEST(Dispatcher, UnboundCommandAnswersNotAvailableYet) {
  testing::FakeHost host("/nonexistent");
  Dispatcher dispatcher(host, std::make_shared<DbState>(sql::Connection()));
  auto outcome = dispatcher.invoke("scan_pair_matches", Json::parse(R"({"rawDir":"a","jpegDir":"b","direction":"x"})"));
  ASSERT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.value, "Command not available yet: scan_pair_matches");
  // Decoding still comes first.
  auto bad = dispatcher.invoke("scan_pair_matches", Json::object());
  EXPECT_NE(bad.value.get<std::string>().find("`rawDir`"), std::string::npos);
}

TEST(DispatcherDeathTest, BindingACommandTheTableLacksStopsTheProgram) {
  testing::FakeHost host("/nonexistent");
  Dispatcher dispatcher(host, std::make_shared<DbState>(sql::Connection()));
  dispatcher.bind("scan_pair_matches", [](const Json&, CommandContext&) { return Outcome::success(); });
  EXPECT_TRUE(dispatcher.bound("scan_pair_matches"));
  EXPECT_FALSE(dispatcher.bound("copy_matched_files"));
  EXPECT_DEATH(dispatcher.bind("scan_pair_matchs", [](const Json&, CommandContext&) { return Outcome::success(); }),
               "scan_pair_matchs, which commands.json does not declare");
}

TEST(Dispatcher, ErrorValuesKeepTheirShape) {
  testing::FakeHost host("/nonexistent");
  Dispatcher dispatcher(host, std::make_shared<DbState>(sql::Connection()));
  dispatcher.bind("load_emergency_data", [](const Json&, CommandContext&) {
    return Outcome::failure(Json{{"type", "FileNotFound"}});
  });
  dispatcher.bind("load_preferences", [](const Json&, CommandContext&) -> Outcome {
    throw std::runtime_error("boom");
  });
  auto recovery = dispatcher.invoke("load_emergency_data", Json{{"filename", "x"}});
  EXPECT_EQ(recovery.value["type"], "FileNotFound");
  auto thrown = dispatcher.invoke("load_preferences", Json::object());
  ASSERT_FALSE(thrown.ok);
  EXPECT_TRUE(thrown.value.is_string());
}

TEST(Dispatcher, AnswersWrittenAsTextOrAsValuesReachBothKindsOfCaller) {
  testing::FakeHost host("/nonexistent");
  Dispatcher dispatcher(host, std::make_shared<DbState>(sql::Connection()));
  dispatcher.bind("list_folders", [](const Json&, CommandContext&) {
    return Outcome::success_text(R"([{"id":"f","name":"caf\u00e9"}])");
  });
  dispatcher.bind("load_preferences", [](const Json&, CommandContext&) {
    return Outcome::success(Json{{"theme", std::string("dark\xff")}});
  });
  const Outcome value = dispatcher.invoke("list_folders", Json::object());
  ASSERT_TRUE(value.ok);
  EXPECT_FALSE(value.text);
  EXPECT_EQ(value.value, Json::parse(R"([{"id":"f","name":"caf\u00e9"}])"));
  EXPECT_EQ(dispatcher.invoke_text("list_folders", Json::object()).text, R"([{"id":"f","name":"caf\u00e9"}])");
  // A value goes out as json_text writes it, bad bytes replaced.
  EXPECT_EQ(dispatcher.invoke_text("load_preferences", Json::object()).text, "{\"theme\":\"dark\xef\xbf\xbd\"}");
  const TextOutcome refused = dispatcher.invoke_text("delete_everything", Json::object());
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.text, R"("Unknown command: delete_everything")");
}

}  // namespace
}  // namespace loupewise
