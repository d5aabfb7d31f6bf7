// The desktop project API over real HTTP: create, list, find by folder,
// update, access codes, selection, and two users kept apart.
#include <set>

#include "service/crypto.h"
#include "tests/server_test_support.h"

namespace loupewise::proofing::testing {
namespace {

class ProjectTest : public ::testing::Test {
 protected:
  TestServer server;
  std::string token = server.signed_in_user("ana@example.com");
};

TEST_F(ProjectTest, CreateAnswersTheProjectAsStoredWithAnUnguessableSlug) {
  auto answer = server.send("POST", "/api/desktop/projects", token,
                            json{{"name", "  Wedding  "},
                                 {"selectionLimit", 12},
                                 {"sourceFolderPath", "/Shoots/Ana\tand Ben\n2026"},
                                 {"sourceFolderId", "f-1"}});
  ASSERT_EQ(answer->status, 201);
  auto project = body_of(answer)["project"];
  EXPECT_EQ(project["name"], "Wedding");
  EXPECT_EQ(project["selectionLimit"], 12);
  EXPECT_EQ(project["sourceFolderPath"], "/Shoots/Ana\tand Ben\n2026");  // a folder name may hold any character
  EXPECT_EQ(project["sourceFolderId"], "f-1");
  EXPECT_EQ(project["activeAccessCode"], nullptr);
  EXPECT_EQ(project["status"], "open");
  EXPECT_EQ(project["submitted"], false);
  auto slug = project["slug"].get<std::string>();
  EXPECT_GE(slug.size(), 11u);  // at least 64 random bits in base64url
  EXPECT_EQ(slug.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
            std::string::npos);
  EXPECT_NE(server.create_project(token, "Other")["slug"], slug);
}

TEST_F(ProjectTest, ListAndLookUpByFolder) {
  auto first = server.create_project(token, "First", "folder/with space&=");
  auto second = server.create_project(token, "Second", "f-2");
  auto list = body_of(server.send("GET", "/api/desktop/projects", token))["projects"];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["id"], first["id"]);
  EXPECT_EQ(list[1]["id"], second["id"]);

  auto found = server.send("GET", "/api/desktop/projects?folderId=folder%2Fwith%20space%26%3D", token);
  ASSERT_EQ(found->status, 200);
  EXPECT_EQ(body_of(found)["project"]["id"], first["id"]);
  auto none = server.send("GET", "/api/desktop/projects?folderId=unknown", token);
  ASSERT_EQ(none->status, 200);
  EXPECT_TRUE(body_of(none).contains("project"));
  EXPECT_EQ(body_of(none)["project"], nullptr);
}

TEST_F(ProjectTest, UpdateChangesTheFourFields) {
  auto project = server.create_project(token);
  auto path = "/api/desktop/projects/" + project["id"].get<std::string>();
  auto answer = server.send("PATCH", path, token,
                            json{{"name", "Renamed"},
                                 {"selectionLimit", 40},
                                 {"sourceFolderPath", "/new/path"},
                                 {"sourceFolderId", "f-9"}});
  ASSERT_EQ(answer->status, 200);
  auto updated = body_of(answer)["project"];
  EXPECT_EQ(updated["name"], "Renamed");
  EXPECT_EQ(updated["selectionLimit"], 40);
  EXPECT_EQ(updated["sourceFolderPath"], "/new/path");
  EXPECT_EQ(updated["slug"], project["slug"]);
  auto found = body_of(server.send("GET", "/api/desktop/projects?folderId=f-9", token))["project"];
  EXPECT_EQ(found["id"], project["id"]);
}

TEST_F(ProjectTest, InvalidProjectFieldsAreRefusedAndNothingChanges) {
  auto project = server.create_project(token, "Kept");
  auto path = "/api/desktop/projects/" + project["id"].get<std::string>();
  struct Case {
    const char* name;
    json body;
  };
  const Case cases[] = {
      {"limit zero", {{"selectionLimit", 0}}},
      {"limit negative", {{"selectionLimit", -3}}},
      {"limit fraction", {{"selectionLimit", 2.5}}},
      {"limit text", {{"selectionLimit", "5"}}},
      {"name empty", {{"name", "   "}}},
      {"name number", {{"name", 7}}},
      {"name too long", {{"name", std::string(201, 'a')}}},
      {"name with a right-to-left override", {{"name", "Ana\xe2\x80\xae gnidde"}}},
      {"name with a zero-width space", {{"name", "We\xe2\x80\x8b" "dding"}}},
      {"folder id object", {{"sourceFolderId", json::object()}}},
  };
  for (const auto& c : cases) {
    auto answer = server.send("PATCH", path, token, c.body);
    EXPECT_EQ(answer->status, 400) << c.name;
    EXPECT_FALSE(body_of(answer).value("error", "").empty()) << c.name;
  }
  auto create = server.send("POST", "/api/desktop/projects", token, json{{"name", "No limit"}});
  EXPECT_EQ(create->status, 400);
  auto list = body_of(server.send("GET", "/api/desktop/projects", token))["projects"];
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], "Kept");
  EXPECT_EQ(list[0]["selectionLimit"], 3);
}

TEST_F(ProjectTest, AccessCodeIsSixCharactersWithoutLookAlikes) {
  auto project = server.create_project(token);
  auto id = project["id"].get<std::string>();
  std::set<std::string> codes;
  for (int i = 0; i < 20; ++i) {
    auto answer = server.send("POST", "/api/desktop/projects/" + id + "/access-code", token);
    ASSERT_EQ(answer->status, 200);
    auto body = body_of(answer);
    EXPECT_EQ(body["projectId"], id);
    EXPECT_EQ(body["slug"], project["slug"]);
    auto code = body["code"].get<std::string>();
    ASSERT_EQ(code.size(), 6u);
    EXPECT_EQ(code.find_first_of("01OIL"), std::string::npos) << code;
    EXPECT_EQ(code.find_first_not_of(std::string(access_code_alphabet())), std::string::npos) << code;
    codes.insert(code);
  }
  EXPECT_GT(codes.size(), 15u);
}

TEST_F(ProjectTest, ProjectShowsItsLatestAccessCode) {
  auto project = server.create_project(token);
  auto id = project["id"].get<std::string>();
  server.send("POST", "/api/desktop/projects/" + id + "/access-code", token);
  auto latest = body_of(server.send("POST", "/api/desktop/projects/" + id + "/access-code", token))["code"];
  auto found = body_of(server.send("GET", "/api/desktop/projects?folderId=folder-1", token))["project"];
  EXPECT_EQ(found["activeAccessCode"]["code"], latest);
}

TEST_F(ProjectTest, SelectionOfANewProjectIsOpenAndEmpty) {
  auto project = server.create_project(token, "Wedding", "folder-1", 5);
  auto answer = server.send("GET", "/api/desktop/projects/" + project["id"].get<std::string>() + "/selection", token);
  ASSERT_EQ(answer->status, 200);
  auto selection = body_of(answer)["selection"];
  EXPECT_EQ(selection["projectId"], project["id"]);
  EXPECT_EQ(selection["projectName"], "Wedding");
  EXPECT_EQ(selection["status"], "open");
  EXPECT_EQ(selection["selectionLimit"], 5);
  EXPECT_EQ(selection["submitted"], false);
  EXPECT_EQ(selection["photos"], json::array());
}

TEST_F(ProjectTest, AnotherUsersProjectIsNotFoundOnEveryRoute) {
  auto project = server.create_project(token);
  auto id = project["id"].get<std::string>();
  auto bob = server.signed_in_user("bob@example.com");

  EXPECT_EQ(body_of(server.send("GET", "/api/desktop/projects", bob))["projects"], json::array());
  EXPECT_EQ(body_of(server.send("GET", "/api/desktop/projects?folderId=folder-1", bob))["project"], nullptr);
  struct Case {
    std::string method, path;
    std::optional<json> body;
  };
  const Case cases[] = {
      {"GET", "/api/desktop/projects/" + id, std::nullopt},
      {"PATCH", "/api/desktop/projects/" + id, json{{"name", "Stolen"}}},
      {"POST", "/api/desktop/projects/" + id + "/access-code", std::nullopt},
      {"GET", "/api/desktop/projects/" + id + "/selection", std::nullopt},
  };
  for (const auto& c : cases) {
    auto answer = server.send(c.method, c.path, bob, c.body);
    EXPECT_EQ(answer->status, 404) << c.method << " " << c.path;
    EXPECT_EQ(body_of(answer)["error"], "Project not found");
    EXPECT_EQ(answer->body.find("Wedding"), std::string::npos);
  }
  auto upload = server.upload(bob, id, "x", "a.jpg");
  EXPECT_EQ(upload->status, 404);
  auto mine = body_of(server.send("GET", "/api/desktop/projects/" + id, token))["project"];
  EXPECT_EQ(mine["name"], "Wedding");
  EXPECT_EQ(mine["activeAccessCode"], nullptr);
}

}  // namespace
}  // namespace loupewise::proofing::testing
