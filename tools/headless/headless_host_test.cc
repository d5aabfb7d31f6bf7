#include "headless_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/version.h"
#include "catalog/db_state.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise {
namespace {

std::vector<Json> parse_lines(const std::string& text) {
  std::vector<Json> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(Json::parse(line));
  return out;
}

// A request whose arguments nest `depth` arrays deep.
std::string deep_request(int id, std::size_t depth) {
  return "{\"id\":" + std::to_string(id) + R"(,"cmd":"save_emergency_data","args":{"filename":"f","data":)" +
         std::string(depth, '[') + std::string(depth, ']') + "}}";
}

const Json* answer_for(const std::vector<Json>& lines, int id) {
  for (const auto& l : lines)
    if (l.contains("id") && l["id"] == id) return &l;
  return nullptr;
}

TEST(HeadlessHost, RequestsPicksEventsAndMalformedLines) {
  std::ostringstream out_text;
  LineWriter out(out_text);
  HeadlessHost host("/data", out);
  Dispatcher dispatcher(host, std::make_shared<DbState>(sql::Connection()));
  // A stand-in command that uses the picker and emits an event.
  dispatcher.bind("select_library_folder", [](const Json&, CommandContext& ctx) {
    FolderPick pick = ctx.host.pick_folder("Select folder");
    ctx.host.emit("scan://started", Json{{"folder_id", "f"}});
    switch (pick.kind) {
      case FolderPick::Kind::Path: return Outcome::success(pick.path);
      case FolderPick::Kind::Cancelled: return Outcome::success(nullptr);
      case FolderPick::Kind::NoAnswer: break;
    }
    return Outcome::failure("Folder dialog was interrupted");
  });
  std::istringstream in(
      "{\"pick\":\"/shoot\"}\n"
      "{\"id\":1,\"cmd\":\"select_library_folder\",\"args\":{}}\n"
      "not json\n"
      "\n"
      "{\"id\":2}\n"
      "{\"id\":3,\"cmd\":\"get_assets_window\",\"args\":{\"folderId\":\"f\",\"filter\":\"all\",\"offset\":\"0\",\"limit\":1}}\n"
      "{\"id\":4,\"cmd\":\"no_such_command\"}\n" +
      deep_request(5, 100000) + "\n");
  run_headless(in, out, host, dispatcher, 1);

  auto lines = parse_lines(out_text.str());
  ASSERT_EQ(lines.size(), 7u) << out_text.str();
  // The event comes before the answer of the command that emitted it.
  std::size_t event_at = lines.size(), answer_at = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].contains("event")) event_at = i;
    if (lines[i].contains("id") && lines[i]["id"] == 1) answer_at = i;
  }
  ASSERT_LT(event_at, answer_at);
  EXPECT_EQ(lines[event_at].dump(), R"({"event":"scan://started","payload":{"folder_id":"f"}})");
  EXPECT_EQ(answer_for(lines, 1)->dump(), R"({"id":1,"ok":"/shoot"})");
  EXPECT_TRUE((*answer_for(lines, 2))["error"].is_string());
  EXPECT_NE((*answer_for(lines, 3))["error"].get<std::string>().find("`offset`"), std::string::npos);
  EXPECT_EQ((*answer_for(lines, 4))["error"], "Unknown command: no_such_command");
  std::vector<std::string> malformed;
  for (const auto& l : lines)
    if (l.contains("id") && l["id"].is_null()) malformed.push_back(l["error"]);
  EXPECT_THAT(malformed, ::testing::UnorderedElementsAre(
                             "Malformed request: the text is not valid JSON; expected one JSON object per line",
                             "Malformed request: the JSON nests deeper than 512 levels; expected one JSON object per "
                             "line"));
}

TEST(HeadlessHost, PickerAnswersInOrderAndNoAnswerWhenEmpty) {
  std::ostringstream sink;
  LineWriter out(sink);
  HeadlessHost host("/data", out);
  host.queue_pick({FolderPick::Kind::Cancelled, {}});
  host.queue_pick({FolderPick::Kind::Path, "/a"});
  EXPECT_EQ(host.pick_folder("t").kind, FolderPick::Kind::Cancelled);
  EXPECT_EQ(host.pick_folder("t").path, "/a");
  EXPECT_EQ(host.pick_folder("t").kind, FolderPick::Kind::NoAnswer);
}

TEST(HeadlessBinary, RoundTripAgainstARealCatalogue) {
  testing::TempDir tmp;
  auto input = tmp.path() / "in.jsonl";
  // A line nested far too deep is refused; the process goes on.
  std::ofstream(input) << "{\"id\":\"a\",\"cmd\":\"get_app_data_path\"}\n"
                       << deep_request(7, 100000) << "\n"
                       << "{\"id\":\"b\",\"cmd\":\"backup_database\",\"args\":{}}\n"
                          "{broken\n";
  std::string command = std::string(LOUPEWISE_HEADLESS_BIN) + " --data-dir '" + tmp.path().string() + "/app' < '" +
                        input.string() + "' 2> '" + tmp.path().string() + "/log.txt'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) text.append(buf, n);
  ASSERT_EQ(pclose(pipe), 0) << text;

  std::vector<Json> lines = parse_lines(text);
  ASSERT_EQ(lines.size(), 4u) << text;
  int refused_deep = 0;
  for (const auto& l : lines)
    refused_deep += l.contains("error") && l["error"].get<std::string>().find("nests deeper") != std::string::npos;
  EXPECT_EQ(refused_deep, 1) << text;
  const Json* path = nullptr;
  const Json* backup = nullptr;
  for (const auto& l : lines) {
    if (l["id"] == "a") path = &l;
    if (l["id"] == "b") backup = &l;
  }
  ASSERT_TRUE(path && backup) << text;
  EXPECT_EQ((*path)["ok"], (tmp.path() / "app" / "loupewise").string());
  EXPECT_TRUE(std::filesystem::exists((*backup)["ok"].get<std::string>()));

  std::ifstream log_in(tmp.path() / "log.txt");
  std::string log((std::istreambuf_iterator<char>(log_in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("[loupewise_lib][INFO] Loupewise application starting up"), std::string::npos) << log;
  EXPECT_NE(log.find("[loupewise_lib][INFO] Cleanup complete"), std::string::npos) << log;
}

// --version and --help answer on standard output without touching a data
// directory; an unknown argument is refused with the usage on standard error.
TEST(HeadlessBinary, AnswersVersionAndHelpWithoutStarting) {
  testing::TempDir tmp;
  struct Case {
    std::string arguments;
    int status;
    std::string output_starts;
  };
  const Case cases[] = {
      {"--version", 0, std::string("loupewise-headless ") + loupewise::kVersion + "\n"},
      {"--help", 0, "usage: loupewise-headless"},
      {"--bogus", 2, ""},
  };
  for (const Case& c : cases) {
    const std::string command = "cd '" + tmp.path().string() + "' && XDG_DATA_HOME='" + tmp.path().string() +
                                "/data' " + LOUPEWISE_HEADLESS_BIN + " " + c.arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) text.append(buf, n);
    const int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.arguments;
    EXPECT_TRUE(text.starts_with(c.output_starts)) << c.arguments << ": " << text;
    if (c.output_starts.empty()) EXPECT_EQ(text, "") << c.arguments;
  }
  EXPECT_FALSE(std::filesystem::exists(tmp.path() / "data")) << "nothing was started";
}

}  // namespace
}  // namespace loupewise
