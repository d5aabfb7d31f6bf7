// The client page's API over real HTTP: unlock by slug and code, the session
// cookie, picks within the limit, submission, code renewal and attempt limits.
#include <thread>

#include "catalog/sqlite.h"
#include "http/answer.h"
#include "service/sweep.h"
#include "tests/jpeg_test_support.h"
#include "tests/server_test_support.h"

namespace loupewise::proofing::testing {
namespace {

class ClientTest : public ::testing::Test {
 protected:
  explicit ClientTest(Settings settings = fast_settings(), http::ServerOptions options = {})
      : server(settings, options) {
    for (int i = 0; i < 3; ++i) {
      auto answer = server.upload(token, project["id"], make_jpeg(16, 16, i), "IMG_" + std::to_string(i) + ".jpg");
      photo_ids.push_back(body_of(answer)["photo"]["id"].get<std::string>());
    }
  }

  std::string base() const { return "/api/client/projects/" + project["slug"].get<std::string>(); }
  int pick(const std::string& cookie, const std::string& photo_id, const char* method = "PUT") {
    return server.client_send(method, base() + "/picks/" + photo_id, cookie)->status;
  }

  TestServer server;
  std::string token = server.signed_in_user("ana@example.com");
  json project = server.create_project(token, "Wedding", "folder-1", 2);
  std::vector<std::string> photo_ids;
};

TEST_F(ClientTest, UnlockSetsAProjectScopedHttpOnlyCookie) {
  auto code = server.new_code(token, project);
  std::string typed = " " + code.substr(0, 3) + " " + code.substr(3) + " ";
  for (auto& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto answer = server.unlock(project, typed);
  ASSERT_EQ(answer->status, 200) << answer->body;
  auto cookie = answer->get_header_value("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
  EXPECT_NE(cookie.find("SameSite=Lax"), std::string::npos);
  EXPECT_NE(cookie.find("Path=" + base() + ";"), std::string::npos) << cookie;
  EXPECT_EQ(cookie.find("Secure"), std::string::npos);  // the service is reached over http here
  auto shown = body_of(answer)["project"];
  EXPECT_EQ(shown["name"], "Wedding");
  EXPECT_EQ(shown["selectionLimit"], 2);
  EXPECT_FALSE(shown.contains("sourceFolderPath"));
  EXPECT_FALSE(shown.contains("activeAccessCode"));

  auto view = server.client_send("GET", base(), cookie.substr(0, cookie.find(';')));
  ASSERT_EQ(view->status, 200);
  auto photos = body_of(view)["photos"];
  ASSERT_EQ(photos.size(), 3u);
  EXPECT_EQ(photos[0]["fileName"], "IMG_0.jpg");
  EXPECT_EQ(photos[0]["picked"], false);
  EXPECT_TRUE(photos[0]["previewUrl"].get<std::string>().starts_with("/media/"));
}

TEST_F(ClientTest, PhotoNamesSurviveTheListingAsWritten) {
  const std::string name = "a \"quoted\" name é 相片.jpg";
  ASSERT_EQ(server.upload(token, project["id"], make_jpeg(8, 8), name)->status, 201);
  auto cookie = server.client_cookie(token, project);
  auto view = body_of(server.client_send("GET", base(), cookie));
  ASSERT_TRUE(view.is_object());
  ASSERT_EQ(view["photos"].size(), 4u);
  EXPECT_EQ(view["photos"][3]["fileName"], name);
  EXPECT_EQ(view["project"]["photoCount"], 4);
}

TEST_F(ClientTest, TheCoverShowsOnlyTheNameBeforeUnlocking) {
  auto cover = server.client_send("GET", base() + "/cover", "");
  ASSERT_EQ(cover->status, 200) << cover->body;
  EXPECT_EQ(body_of(cover), json({{"project", {{"name", project["name"]}, {"closed", false}}}}));
  for (const char* slug : {"AAAAAAAAAAAAAAAA", "not%20a%20slug"}) {
    auto missing = server.client_send("GET", "/api/client/projects/" + std::string(slug) + "/cover", "");
    EXPECT_EQ(missing->status, 404) << slug;
    EXPECT_EQ(body_of(missing)["error"], "Project not found") << slug;
  }
}

TEST_F(ClientTest, LockedRequestsAreRefused) {
  auto cookie = server.client_cookie(token, project);
  auto other = server.create_project(token, "Other", "folder-2");
  server.new_code(token, other);
  struct Case {
    const char* name;
    std::string path;
    std::string cookie;
    int status;
  };
  const Case cases[] = {
      {"no cookie", base(), "", 401},
      {"made-up cookie", base(), "loupewise_client=abc", 401},
      {"cookie of another project", "/api/client/projects/" + other["slug"].get<std::string>(), cookie, 401},
      {"unknown slug", "/api/client/projects/AAAAAAAAAAAAAAAA", cookie, 404},
  };
  for (const auto& c : cases) {
    auto answer = server.client_send("GET", c.path, c.cookie);
    EXPECT_EQ(answer->status, c.status) << c.name;
    EXPECT_FALSE(body_of(answer).value("error", "").empty()) << c.name;
    EXPECT_FALSE(body_of(answer).contains("photos")) << c.name;
  }
  EXPECT_EQ(server.unlock(project, "WRONG9")->status, 401);
  EXPECT_EQ(body_of(server.unlock(project, "WRONG9"))["error"], "Wrong access code");
  // A project without a code cannot be opened at all.
  auto closed = server.create_project(token, "Closed", "folder-3");
  EXPECT_EQ(server.unlock(closed, "")->status, 401);
}

TEST_F(ClientTest, RenewingTheCodeEndsSessionsOpenedWithTheOldOne) {
  auto cookie = server.client_cookie(token, project);
  ASSERT_EQ(server.client_send("GET", base(), cookie)->status, 200);
  auto old_code = body_of(server.send("GET", "/api/desktop/projects/" + project["id"].get<std::string>(), token))
                      ["project"]["activeAccessCode"]["code"]
                          .get<std::string>();
  auto new_code = server.new_code(token, project);
  EXPECT_EQ(server.client_send("GET", base(), cookie)->status, 401);
  EXPECT_EQ(pick(cookie, photo_ids[0]), 401);
  if (old_code != new_code) EXPECT_EQ(server.unlock(project, old_code)->status, 401);
  EXPECT_EQ(server.unlock(project, new_code)->status, 200);
}

TEST_F(ClientTest, PicksStopAtTheSelectionLimit) {
  auto cookie = server.client_cookie(token, project);
  EXPECT_EQ(pick(cookie, photo_ids[0]), 200);
  EXPECT_EQ(pick(cookie, photo_ids[0]), 200);  // picking twice is one pick
  EXPECT_EQ(pick(cookie, photo_ids[1]), 200);
  auto over = server.client_send("PUT", base() + "/picks/" + photo_ids[2], cookie);
  EXPECT_EQ(over->status, 409);
  EXPECT_EQ(body_of(over)["error"], "Selection limit reached: at most 2 photos");

  auto unpicked = server.client_send("DELETE", base() + "/picks/" + photo_ids[0], cookie);
  ASSERT_EQ(unpicked->status, 200);
  EXPECT_EQ(body_of(unpicked)["picks"], json::array({photo_ids[1]}));
  EXPECT_EQ(pick(cookie, photo_ids[2]), 200);
  EXPECT_EQ(pick(cookie, "no-such-photo"), 404);
  auto view = body_of(server.client_send("GET", base(), cookie));
  EXPECT_EQ(view["picks"], json::array({photo_ids[1], photo_ids[2]}));
}

TEST_F(ClientTest, PicksOfPhotosOutsideTheProjectAreRefused) {
  auto other = server.create_project(token, "Other", "folder-2");
  auto foreign = body_of(server.upload(token, other["id"], make_jpeg(8, 8), "x.jpg"))["photo"]["id"];
  auto cookie = server.client_cookie(token, project);
  for (const std::string& id : {foreign.get<std::string>(), std::string(".."), std::string("%2E%2E"),
                                photo_ids[0] + "%00", std::string(5000, 'a')}) {
    auto answer = server.client_send("PUT", base() + "/picks/" + id, cookie);
    EXPECT_EQ(answer->status, 404) << id.substr(0, 60);
    EXPECT_EQ(body_of(answer)["error"], "Photo not found") << id.substr(0, 60);
  }
  EXPECT_EQ(body_of(server.client_send("GET", base(), cookie))["picks"], json::array());
  EXPECT_EQ(pick(cookie, photo_ids[0]), 200);  // the service keeps serving
}

TEST_F(ClientTest, SubmissionMakesPicksReadOnlyAndShowsInTheSelection) {
  auto cookie = server.client_cookie(token, project);
  EXPECT_EQ(server.client_send("POST", base() + "/submit", cookie)->status, 400);  // nothing picked yet
  ASSERT_EQ(pick(cookie, photo_ids[1]), 200);
  auto submitted = server.client_send("POST", base() + "/submit", cookie);
  ASSERT_EQ(submitted->status, 200);
  EXPECT_EQ(body_of(submitted)["project"]["submitted"], true);
  EXPECT_EQ(body_of(submitted)["project"]["status"], "submitted");
  EXPECT_EQ(body_of(submitted)["project"]["photoCount"], photo_ids.size());

  EXPECT_EQ(pick(cookie, photo_ids[0]), 409);
  EXPECT_EQ(pick(cookie, photo_ids[1], "DELETE"), 409);
  EXPECT_EQ(server.client_send("POST", base() + "/submit", cookie)->status, 409);

  auto selection = body_of(server.send("GET", "/api/desktop/projects/" + project["id"].get<std::string>() +
                                                  "/selection",
                                              token))["selection"];
  EXPECT_EQ(selection["status"], "submitted");
  EXPECT_EQ(selection["submitted"], true);
  ASSERT_EQ(selection["photos"].size(), 1u);
  EXPECT_EQ(selection["photos"][0]["fileName"], "IMG_1.jpg");
}

TEST_F(ClientTest, PicksShowBeforeSubmissionAndTheDesktopListsEveryPhoto) {
  auto cookie = server.client_cookie(token, project);
  ASSERT_EQ(pick(cookie, photo_ids[0]), 200);
  const std::string path = "/api/desktop/projects/" + project["id"].get<std::string>();
  auto selection = body_of(server.send("GET", path + "/selection", token))["selection"];
  EXPECT_EQ(selection["submitted"], false);
  ASSERT_EQ(selection["photos"].size(), 1u);
  EXPECT_EQ(selection["photos"][0]["id"], photo_ids[0]);

  auto listed = server.send("GET", path + "/photos", token);
  ASSERT_EQ(listed->status, 200);
  auto photos = body_of(listed)["photos"];
  ASSERT_EQ(photos.size(), photo_ids.size());
  for (const auto& photo : photos) EXPECT_EQ(photo["picked"], photo["id"] == photo_ids[0]) << photo["fileName"];

  auto other = server.signed_in_user("other@example.com");
  EXPECT_EQ(server.send("GET", path + "/photos", other)->status, 404);
}

TEST_F(ClientTest, CommentsAreCheckedKeptAndReachTheDesktopWithTheSelection) {
  auto cookie = server.client_cookie(token, project);
  auto comment = [&](const std::string& photo_id, const json& text) {
    return server.client_send("PUT", base() + "/comments/" + photo_id, cookie, json{{"text", text}});
  };
  struct Case {
    json text;
    int status;
    std::string stored;
  };
  const std::string html = "<b>bold</b> & <script>alert(1)</script>";
  const Case cases[] = {
      {"  Too dark\r\nbrighten it  ", 200, "Too dark\nbrighten it"},
      {html, 200, html},                                   // kept as text
      {std::string(1000, 'a'), 200, std::string(1000, 'a')},
      {std::string(1001, 'a'), 400, ""},
      {"\u4e2d" + std::string(999, 'b'), 200, "\u4e2d" + std::string(999, 'b')},  // characters, not bytes
      {"tab\there", 400, ""},
      {"bell\x07", 400, ""},
      {"right-to-left \u202e override", 400, ""},
      {"zero\u200bwidth", 400, ""},
      {42, 400, ""},
  };
  for (const auto& c : cases) {
    auto answer = comment(photo_ids[0], c.text);
    EXPECT_EQ(answer->status, c.status) << c.text.dump().substr(0, 40) << answer->body;
    if (c.status == 200) EXPECT_EQ(body_of(answer)["comment"]["text"], c.stored);
  }
  EXPECT_EQ(comment("no-such-photo", "x")->status, 404);
  ASSERT_EQ(comment(photo_ids[0], "Brighter, please")->status, 200);
  ASSERT_EQ(comment(photo_ids[2], "Maybe")->status, 200);
  ASSERT_EQ(comment(photo_ids[2], "")->status, 200);  // an empty comment removes it
  EXPECT_EQ(body_of(server.client_send("GET", base(), cookie))["comments"],
            (json{{photo_ids[0], "Brighter, please"}}));

  ASSERT_EQ(pick(cookie, photo_ids[1]), 200);
  ASSERT_EQ(server.client_send("POST", base() + "/submit", cookie)->status, 200);
  EXPECT_EQ(comment(photo_ids[0], "Changed my mind")->status, 409);
  auto selection = body_of(server.send("GET", "/api/desktop/projects/" + project["id"].get<std::string>() +
                                                  "/selection",
                                              token))["selection"];
  ASSERT_EQ(selection["comments"].size(), 1u);  // comments on photos not picked come too
  EXPECT_EQ(selection["comments"][0]["photoId"], photo_ids[0]);
  EXPECT_EQ(selection["comments"][0]["text"], "Brighter, please");
  EXPECT_EQ(selection["comments"][0]["person"], nullptr);
  EXPECT_TRUE(selection["comments"][0]["updatedAt"].is_number());
  EXPECT_EQ(server.client_send("PUT", base() + "/comments/" + photo_ids[0], "", json{{"text", "x"}})->status, 401);
}

TEST_F(ClientTest, EachNamedVisitorPicksOnTheirOwnListAndTheDesktopSeesEachAndTheUnion) {
  auto code = server.new_code(token, project);
  auto visitor = [&](const std::string& name) {
    auto answer = server.unlock(project, code, name);
    EXPECT_EQ(answer->status, 200) << name << answer->body;
    auto header = answer->get_header_value("Set-Cookie");
    return header.substr(0, header.find(';'));
  };
  for (const std::string& name : std::vector<std::string>{"Ana\u202eoB", "Ana\tBo", "Zoe\u200b", std::string(81, 'a'), std::string("\n")})
    EXPECT_EQ(server.unlock(project, code, name)->status, 400) << name;
  auto ana = visitor("  Ana  ");
  auto bo = visitor("Bo");
  auto ana_again = visitor("Ana");  // another device of the same person: the same list
  EXPECT_EQ(pick(ana, photo_ids[0]), 200);
  EXPECT_EQ(pick(ana_again, photo_ids[1]), 200);
  EXPECT_EQ(pick(ana, photo_ids[2]), 409);  // the limit of 2 holds per person
  EXPECT_EQ(pick(bo, photo_ids[1]), 200);
  EXPECT_EQ(pick(bo, photo_ids[2]), 200);
  EXPECT_EQ(pick(bo, photo_ids[1], "DELETE"), 200);  // Ana's pick of it stays
  ASSERT_EQ(server.client_send("PUT", base() + "/comments/" + photo_ids[2], bo, json{{"text", "Bo's"}})->status, 200);
  auto mark = [&](const std::string& cookie, const std::string& id, const char* method = "PUT") {
    return server.client_send(method, base() + "/picks/" + id + "/unsure", cookie);
  };
  EXPECT_EQ(body_of(mark(ana, photo_ids[1]))["unsure"], (json{photo_ids[1]}));
  EXPECT_EQ(mark(bo, photo_ids[0])->status, 404);  // not Bo's pick
  EXPECT_EQ(body_of(mark(ana, photo_ids[0]))["unsure"], (json{photo_ids[0], photo_ids[1]}));
  EXPECT_EQ(body_of(mark(ana, photo_ids[0], "DELETE"))["unsure"], (json{photo_ids[1]}));

  auto view = [&](const std::string& cookie) { return body_of(server.client_send("GET", base(), cookie)); };
  EXPECT_EQ(view(ana)["picks"], (json{photo_ids[0], photo_ids[1]}));
  EXPECT_EQ(view(ana)["project"]["person"], "Ana");
  EXPECT_EQ(view(ana)["comments"], json::object());
  EXPECT_EQ(view(ana)["unsure"], (json{photo_ids[1]}));
  EXPECT_EQ(view(bo)["unsure"], json::array());
  EXPECT_EQ(view(bo)["picks"], (json{photo_ids[2]}));
  EXPECT_EQ(view(bo)["photos"][2]["picked"], true);
  EXPECT_EQ(view(bo)["photos"][0]["picked"], false);

  const std::string path = "/api/desktop/projects/" + project["id"].get<std::string>();
  auto selection = body_of(server.send("GET", path + "/selection", token))["selection"];
  json ids = json::array();
  for (const auto& photo : selection["photos"]) ids.push_back(photo["id"]);
  EXPECT_EQ(ids, (json{photo_ids[0], photo_ids[1], photo_ids[2]}));
  EXPECT_EQ(selection["people"],
            (json{{{"name", "Ana"}, {"photoIds", {photo_ids[0], photo_ids[1]}}, {"unsureIds", {photo_ids[1]}}},
                  {{"name", "Bo"}, {"photoIds", {photo_ids[2]}}, {"unsureIds", json::array()}}}));
  EXPECT_EQ(selection["comments"][0]["person"], "Bo");
  auto listed = body_of(server.send("GET", path + "/photos", token))["photos"];
  for (const auto& photo : listed) EXPECT_EQ(photo["picked"], true) << photo["fileName"];

  ASSERT_EQ(server.client_send("POST", base() + "/submit", bo)->status, 200);
  EXPECT_EQ(pick(ana, photo_ids[0], "DELETE"), 409);  // one submission closes every list
  EXPECT_EQ(mark(ana, photo_ids[1], "DELETE")->status, 409);
}

TEST_F(ClientTest, AGalleryClosesAtItsExpiryAndReopensWhenMovedOn) {
  const std::string path = "/api/desktop/projects/" + project["id"].get<std::string>();
  auto cookie = server.client_cookie(token, project);
  auto view = body_of(server.client_send("GET", base(), cookie));
  const std::string media = view["photos"][0]["previewUrl"];
  ASSERT_EQ(server.client_send("GET", media, "")->status, 200);

  for (const json& bad : {json("tomorrow"), json(-5), json(0), json(1e16), json(1.5)})
    EXPECT_EQ(server.send("PATCH", path, token, json{{"expiresAt", bad}})->status, 400) << bad.dump();

  const std::int64_t expiry = server.service().now() + 60'000;
  auto set = server.send("PATCH", path, token, json{{"expiresAt", expiry}});
  ASSERT_EQ(set->status, 200) << set->body;
  EXPECT_EQ(body_of(set)["project"]["expiresAt"], expiry);
  EXPECT_EQ(server.client_send("GET", base(), cookie)->status, 200);  // open until then
  server.advance_ms(60'000);

  auto closed = server.client_send("GET", base(), cookie);
  EXPECT_EQ(closed->status, 410);
  EXPECT_EQ(body_of(closed)["error"], "This gallery has closed");
  EXPECT_FALSE(body_of(closed).contains("photos"));
  EXPECT_EQ(body_of(server.client_send("GET", base() + "/cover", ""))["project"]["closed"], true);
  EXPECT_EQ(server.client_send("GET", media, "")->status, 410);
  EXPECT_EQ(pick(cookie, photo_ids[0]), 410);
  EXPECT_EQ(server.client_send("POST", base() + "/submit", cookie)->status, 410);
  EXPECT_EQ(server.unlock(project, server.new_code(token, project))->status, 410);
  // The photographer still sees everything.
  EXPECT_EQ(server.send("GET", path + "/selection", token)->status, 200);
  EXPECT_EQ(server.send("GET", path + "/photos", token)->status, 200);

  auto reopened = server.send("PATCH", path, token, json{{"expiresAt", nullptr}});
  ASSERT_EQ(reopened->status, 200);
  EXPECT_EQ(body_of(reopened)["project"]["expiresAt"], nullptr);
  auto fresh = server.client_cookie(token, project);
  EXPECT_EQ(server.client_send("GET", base(), fresh)->status, 200);
  EXPECT_EQ(body_of(server.client_send("GET", base() + "/cover", ""))["project"]["closed"], false);
}

TEST_F(ClientTest, PickedProofsDownloadOnlyWhenTheGalleryOffersThem) {
  const std::string path = "/api/desktop/projects/" + project["id"].get<std::string>();
  auto cookie = server.client_cookie(token, project);
  ASSERT_EQ(pick(cookie, photo_ids[0]), 200);
  const std::string download = base() + "/downloads/" + photo_ids[0];
  EXPECT_EQ(body_of(server.client_send("GET", base(), cookie))["project"]["clientDownload"], false);
  auto off = server.client_send("GET", download, cookie);
  EXPECT_EQ(off->status, 403);
  EXPECT_EQ(body_of(off)["error"], "Downloads are off for this gallery");

  EXPECT_EQ(server.send("PATCH", path, token, json{{"clientDownload", "yes"}})->status, 400);
  auto on = server.send("PATCH", path, token, json{{"clientDownload", true}});
  ASSERT_EQ(on->status, 200);
  EXPECT_EQ(body_of(on)["project"]["clientDownload"], true);
  EXPECT_EQ(body_of(server.client_send("GET", base(), cookie))["project"]["clientDownload"], true);

  auto got = server.client_send("GET", download, cookie);
  ASSERT_EQ(got->status, 200) << got->body;
  EXPECT_EQ(got->body, make_jpeg(16, 16, 0));
  EXPECT_EQ(got->get_header_value("Content-Type"), "image/jpeg");
  EXPECT_EQ(got->get_header_value("Content-Disposition"),
            "attachment; filename=\"IMG_0.jpg\"; filename*=UTF-8''IMG_0.jpg");
  EXPECT_EQ(server.client_send("GET", base() + "/downloads/" + photo_ids[1], cookie)->status, 404);  // not picked
  EXPECT_EQ(server.client_send("GET", base() + "/downloads/no-such-photo", cookie)->status, 404);
  EXPECT_EQ(server.client_send("GET", download, "")->status, 401);
  // Another visitor has not picked it.
  auto other = server.unlock(project, server.new_code(token, project), "Ben");
  auto other_cookie = other->get_header_value("Set-Cookie");
  EXPECT_EQ(server.client_send("GET", download, other_cookie.substr(0, other_cookie.find(';')))->status, 404);
}

TEST(AttachmentName, KeepsTheNameAndNothingThatBreaksTheHeader) {
  struct Case {
    std::string name, header;
  };
  const Case cases[] = {
      {"IMG_0050.CR2", "attachment; filename=\"IMG_0050.jpg\"; filename*=UTF-8''IMG_0050.jpg"},
      {"no extension", "attachment; filename=\"no extension.jpg\"; filename*=UTF-8''no%20extension.jpg"},
      {"say \"cheese\".jpg", "attachment; filename=\"say _cheese_.jpg\"; filename*=UTF-8''say%20%22cheese%22.jpg"},
      {"../../etc/passwd.jpg", "attachment; filename=\"passwd.jpg\"; filename*=UTF-8''passwd.jpg"},
      {"\xE7\x9B\xB8.jpg", "attachment; filename=\"___.jpg\"; filename*=UTF-8''%E7%9B%B8.jpg"},
      {"line\r\nbreak.jpg", "attachment; filename=\"line__break.jpg\"; filename*=UTF-8''line%0D%0Abreak.jpg"},
      {".jpg", "attachment; filename=\"photo.jpg\"; filename*=UTF-8''photo.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(http::attachment_disposition(c.name), c.header) << c.name;
}

TEST_F(ClientTest, ChangesFromAnotherOriginAreRefused) {
  auto cookie = server.client_cookie(token, project);
  auto path = base() + "/picks/" + photo_ids[0];
  for (const char* origin : {"", "http://evil.example", "null"}) {
    httplib::Headers headers{{"Cookie", cookie}};
    if (*origin) headers.emplace("Origin", origin);
    auto answer = server.client().Put(path, headers, "", "application/json");
    EXPECT_EQ(answer->status, 403) << origin;
    EXPECT_EQ(body_of(answer)["error"], "Cross-origin request refused");
  }
  auto view = body_of(server.client().Get(base(), {{"Cookie", cookie}}));
  EXPECT_EQ(view["picks"], json::array());
}

TEST_F(ClientTest, WrongCodesAreLimitedPerProjectAndAddress) {
  auto code = server.new_code(token, project);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(server.unlock(project, "WRONG" + std::to_string(i))->status, 401);
  auto blocked = server.unlock(project, code);  // even the right code waits now
  EXPECT_EQ(blocked->status, 429);
  EXPECT_FALSE(body_of(blocked).value("error", "").empty());
  int retry = std::stoi(blocked->get_header_value("Retry-After"));
  EXPECT_GT(retry, 0);
  EXPECT_LE(retry, 15 * 60);
  // Another project is not affected.
  auto other = server.create_project(token, "Other", "folder-2");
  EXPECT_EQ(server.unlock(other, server.new_code(token, other))->status, 200);

  server.advance_ms(15 * 60 * 1000);
  EXPECT_EQ(server.unlock(project, code)->status, 200);
}

TEST_F(ClientTest, UnlocksArePerAddressLimitedLikeWrongCodes) {
  auto code = server.new_code(token, project);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(server.unlock(project, code)->status, 200) << i;
  auto refused = server.unlock(project, code);
  EXPECT_EQ(refused->status, 429);
  EXPECT_FALSE(refused->get_header_value("Retry-After").empty());
  server.advance_ms(15 * 60 * 1000);
  EXPECT_EQ(server.unlock(project, code)->status, 200);
}

// How many sessions the database holds.
std::int64_t session_rows(TestServer& server) {
  auto db = sql::open((server.data_dir() / "proofing.db").string(), SQLITE_OPEN_READONLY);
  sql::Statement count(db->get(), "SELECT COUNT(*) FROM client_sessions");
  return count.step() ? count.int64(0) : -1;
}

class SessionFloodTest : public ClientTest {
 protected:
  static Settings few_sessions() {
    Settings settings = fast_settings();
    settings.unlocks_per_source = 1000;
    settings.client_sessions_per_source = 3;
    return settings;
  }
  SessionFloodTest() : ClientTest(few_sessions()) {}
};

TEST_F(SessionFloodTest, AnAddressKeepsItsNewestSessionsOnly) {
  auto code = server.new_code(token, project);
  std::vector<std::string> cookies;
  for (int i = 0; i < 50; ++i) {
    auto header = server.unlock(project, code)->get_header_value("Set-Cookie");
    cookies.push_back(header.substr(0, header.find(';')));
  }
  EXPECT_EQ(session_rows(server), 3);
  for (int i = 0; i < 50; ++i)
    EXPECT_EQ(server.client_send("GET", base(), cookies[static_cast<std::size_t>(i)])->status, i < 47 ? 401 : 200) << i;
}

TEST_F(ClientTest, ExpiredSessionsAreSweptAway) {
  auto cookie = server.client_cookie(token, project);
  auto signed_in = server.signed_in_user("bob@example.com");
  ASSERT_GT(session_rows(server), 0);
  server.advance_ms(29LL * 24 * 60 * 60 * 1000);
  auto swept = sweep_expired(server.service());
  ASSERT_TRUE(swept);
  EXPECT_EQ(*swept, 5);  // the two access tokens, fifteen minutes old, and the three attempts (two sign-ins, an unlock)
  EXPECT_EQ(server.client_send("GET", base(), cookie)->status, 200);

  server.advance_ms(2LL * 24 * 60 * 60 * 1000);
  EXPECT_EQ(server.client_send("GET", base(), cookie)->status, 401);
  {
    PeriodicSweep sweep(server.service(), std::chrono::milliseconds(10));
    for (int i = 0; i < 500 && session_rows(server) > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(session_rows(server), 0);
  auto left = sweep_expired(server.service());
  ASSERT_TRUE(left);
  EXPECT_EQ(*left, 0);  // the refresh tokens and their sign-ins went too
}

http::ServerOptions behind_https_proxy() {
  http::ServerOptions options;
  options.public_url = "https://proof.example.com";
  options.trust_forwarded_for = true;
  return options;
}

class ProxiedClientTest : public ClientTest {
 protected:
  ProxiedClientTest() : ClientTest(fast_settings(), behind_https_proxy()) {}

  httplib::Result unlock_from(const std::string& address, const std::string& code) {
    return server.client().Post(base() + "/unlock",
                                {{"Origin", "https://proof.example.com"}, {"X-Forwarded-For", "10.0.0.9, " + address}},
                                json{{"code", code}}.dump(), "application/json");
  }
};

TEST_F(ProxiedClientTest, CookieIsSecureAndAttemptsCountPerForwardedAddress) {
  auto code = server.new_code(token, project);
  for (int i = 0; i < 10; ++i) unlock_from("203.0.113.1", "WRONG1");
  EXPECT_EQ(unlock_from("203.0.113.1", code)->status, 429);
  auto other_address = unlock_from("203.0.113.2", code);
  ASSERT_EQ(other_address->status, 200);
  EXPECT_NE(other_address->get_header_value("Set-Cookie").find("; Secure"), std::string::npos);
  // The service's own address is not its public origin.
  EXPECT_EQ(server.unlock(project, code)->status, 403);
}

}  // namespace
}  // namespace loupewise::proofing::testing
