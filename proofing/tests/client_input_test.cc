// What a script can send the client API instead of the page's own requests:
// tampered cookies, another project's slug or photo, malformed and huge
// bodies. Each gets a clear error and changes nothing.
#include "tests/jpeg_test_support.h"
#include "tests/server_test_support.h"

namespace loupewise::proofing::testing {
namespace {

// One project with its photo ids in upload order and a client cookie that was issued for it.
struct Gallery {
  json project;
  std::vector<std::string> photo_ids;
  std::string cookie;
};

class ClientInputTest : public ::testing::Test {
 protected:
  Gallery make_gallery(const std::string& name, const std::string& folder_id) {
    // The limit of 2 equals the number of photos uploaded below, so with one photo picked there is
    // still a place free. The cookie is filled in last because it needs the project.
    Gallery gallery{server.create_project(token, name, folder_id, 2), {}, {}};
    for (int i = 0; i < 2; ++i) {
      auto answer = server.upload(token, gallery.project["id"], make_jpeg(16, 16, i), "P" + std::to_string(i) + ".jpg");
      gallery.photo_ids.push_back(body_of(answer)["photo"]["id"].get<std::string>());
    }
    gallery.cookie = server.client_cookie(token, gallery.project);
    return gallery;
  }

  static std::string path_of(const Gallery& gallery, const std::string& rest = "") {
    return "/api/client/projects/" + gallery.project["slug"].get<std::string>() + rest;
  }

  // The picks and the submission as the app reads them back.
  json selection(const Gallery& gallery) {
    // Reads with the desktop token instead of the client cookie, so the check does not rely on the
    // session under test.
    auto answer = server.send("GET", "/api/desktop/projects/" + gallery.project["id"].get<std::string>() + "/selection",
                              token);
    json shown = body_of(answer)["selection"];
    // Keeps just the ids, in the order given, so two snapshots can be compared with a plain ==.
    json ids = json::array();
    for (const auto& photo : shown["photos"]) ids.push_back(photo["id"]);
    return {{"picks", ids}, {"submitted", shown["submitted"]}};
  }

  // Declaration order matters: the token needs the server, and make_gallery uses both while the
  // last two members are being initialized.
  TestServer server;
  std::string token = server.signed_in_user("ana@example.com");
  Gallery mine = make_gallery("Wedding", "folder-1");
  Gallery other = make_gallery("Other", "folder-2");
};

TEST_F(ClientInputTest, RequestsAScriptMakesUpAreRefusedAndChangeNothing) {
  // Gives the project one pick to lose and makes it ready to submit. On an empty selection, a
  // submission would be refused for that reason and the cookie check would go untested.
  ASSERT_EQ(server.client_send("PUT", path_of(mine, "/picks/" + mine.photo_ids[0]), mine.cookie)->status, 200);
  const json mine_before = selection(mine);
  const json other_before = selection(other);

  struct Case {
    const char* name;
    std::string method, path, cookie, body;
    int status;
  };
  const std::string unlock = path_of(mine, "/unlock");
  const std::string pick_other = path_of(mine, "/picks/" + other.photo_ids[0]);
  // The expected status tells which check answers: 401 for a cookie that does not open the slug,
  // 404 for a photo that is not in the project, 400 for an unusable body and 413 for one that is
  // too large. The unlock cases carry no cookie, since unlocking is what hands one out.
  const Case cases[] = {
      {"tampered cookie", "PUT", path_of(mine, "/picks/" + mine.photo_ids[1]), mine.cookie + "x", "", 401},
      {"made-up cookie", "POST", path_of(mine, "/submit"), "loupewise_client=AAAA", "", 401},
      {"valid cookie, another project's slug: pick", "PUT", path_of(other, "/picks/" + other.photo_ids[0]),
       mine.cookie, "", 401},
      {"valid cookie, another project's slug: unpick", "DELETE", path_of(other, "/picks/" + other.photo_ids[0]),
       mine.cookie, "", 401},
      {"valid cookie, another project's slug: submit", "POST", path_of(other, "/submit"), mine.cookie, "", 401},
      {"another project's photo", "PUT", pick_other, mine.cookie, "", 404},
      {"photo id with a path in it", "PUT", path_of(mine, "/picks/..%2F" + mine.photo_ids[1]), mine.cookie, "", 404},
      {"long photo id", "PUT", path_of(mine, "/picks/" + std::string(4000, 'a')), mine.cookie, "", 404},
      {"malformed JSON", "POST", unlock, "", "{\"code\": ", 400},
      {"JSON array", "POST", unlock, "", "[\"ABCDEF\"]", 400},
      {"code as a number", "POST", unlock, "", R"({"code": 123456})", 400},
      {"no code", "POST", unlock, "", R"({"kode": "ABCDEF"})", 400},
      {"code too long", "POST", unlock, "", "{\"code\": \"" + std::string(1000, 'A') + "\"}", 400},
      {"JSON body too large", "POST", unlock, "", "{\"code\": \"" + std::string(100 * 1024, ' ') + "\"}", 413},
      {"body above any limit", "PUT", path_of(mine, "/picks/" + mine.photo_ids[1]), mine.cookie,
       std::string(5 * 1024 * 1024, 'x'), 413},
  };
  for (const auto& c : cases) {
    httplib::Request req;
    req.method = c.method;
    req.path = c.path;
    // Sent with each case, so that a refusal comes from the check being tested and not from the
    // cross-origin one.
    req.headers = {{"Origin", server.origin()}};
    if (!c.cookie.empty()) req.headers.emplace("Cookie", c.cookie);
    // The comma puts both steps under the if, so a case without a body sends no content type
    // either.
    if (!c.body.empty()) req.body = c.body, req.headers.emplace("Content-Type", "application/json");
    auto answer = server.client().send(req);
    // The result is empty when the connection broke, and the lines below dereference it. It also
    // demands a real answer to the 5 MB body instead of a dropped connection.
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->status, c.status) << c.name << ": " << answer->body;
    EXPECT_FALSE(body_of(answer).value("error", "").empty()) << c.name << ": " << answer->body;
  }
  // The table checks only that some error text is present; this pins the wording for a foreign
  // photo.
  EXPECT_EQ(body_of(server.client_send("PUT", pick_other, mine.cookie))["error"], "Photo not found");

  // Compared after the whole table has run, so a change made by one case shows up here without
  // telling which one.
  EXPECT_EQ(selection(mine), mine_before);
  EXPECT_EQ(selection(other), other_before);
  // The session survives: the next real pick goes through.
  EXPECT_EQ(server.client_send("PUT", path_of(mine, "/picks/" + mine.photo_ids[1]), mine.cookie)->status, 200);
}

}  // namespace
}  // namespace loupewise::proofing::testing
