// What every answer carries and how the service meets bad input, slow
// clients and secrets in its logs, over real HTTP.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "app/logging.h"
#include "tests/jpeg_test_support.h"
#include "tests/raw_http_test_support.h"
#include "tests/server_test_support.h"

namespace loupewise::proofing::testing {
namespace {

class HttpTest : public ::testing::Test {
 protected:
  TestServer server;
  std::string token = server.signed_in_user("ana@example.com");
  json project = server.create_project(token);
  std::string id = project["id"].get<std::string>();
};

TEST_F(HttpTest, EveryAnswerCarriesTheSecurityHeaders) {
  auto photo = body_of(server.upload(token, id, make_jpeg(8, 8), "a.jpg"))["photo"];
  struct Case {
    const char* name;
    httplib::Result answer;
  };
  Case cases[] = {
      {"JSON", server.send("GET", "/api/desktop/projects", token)},
      {"401", server.send("GET", "/api/desktop/projects", "")},
      {"unknown route", server.client().Get("/nothing/here")},
      {"media", server.client().Get(photo["previewUrl"].get<std::string>())},
      {"page", server.client().Get("/en/select/" + project["slug"].get<std::string>())},
      {"too large", server.client().Post("/api/desktop/session", std::string(5 * 1024 * 1024, ' '),
                                         "application/json")},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.answer) << c.name;
    EXPECT_EQ(c.answer->get_header_value("X-Content-Type-Options"), "nosniff") << c.name;
    EXPECT_EQ(c.answer->get_header_value("Referrer-Policy"), "no-referrer") << c.name;
    EXPECT_FALSE(c.answer->get_header_value("Content-Security-Policy").empty()) << c.name;
  }
  EXPECT_EQ(cases[0].answer->get_header_value("Cache-Control"), "no-store");
  EXPECT_NE(cases[4].answer->get_header_value("Content-Security-Policy").find("default-src 'self'"),
            std::string::npos);
}

TEST_F(HttpTest, ClientPagesAreServedInEnglishAndChinese) {
  auto slug = project["slug"].get<std::string>();
  struct Case {
    std::string path;
    int status;
    std::string lang;
  };
  const Case cases[] = {
      {"/en/select/" + slug, 200, "en"},
      {"/zh/select/" + slug, 200, "zh-Hans"},
      {"/en/select/AAAAAAAAAAAAAAAA", 404, "en"},  // the page says the gallery does not exist
      {"/zh/select/%3Cscript%3E", 404, "zh-Hans"},
      {"/en/select/" + slug + "/", 200, "en"},  // a link may end in a slash
      {"/zh/select/" + slug + "/more", 404, "zh-Hans"},
      {"/en/select/", 404, "en"},
      {"/en/select", 404, "en"},
  };
  std::string script;
  for (const auto& c : cases) {
    auto page = server.client().Get(c.path);
    ASSERT_EQ(page->status, c.status) << c.path;
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8") << c.path;
    EXPECT_EQ(page->get_header_value("Cache-Control"), "no-cache") << c.path;
    EXPECT_NE(page->body.find("<html lang=\"" + c.lang + "\">"), std::string::npos) << c.path;
    EXPECT_EQ(page->body.find("<script>"), std::string::npos) << c.path;  // nothing of the address is reflected
    auto policy = page->get_header_value("Content-Security-Policy");
    EXPECT_NE(policy.find("connect-src 'self'"), std::string::npos);
    EXPECT_NE(policy.find("img-src 'self';"), std::string::npos);
    EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos);
    auto at = page->body.find("src=\"/page/assets/");
    ASSERT_NE(at, std::string::npos);
    script = page->body.substr(at + 5, page->body.find('"', at + 5) - at - 5);
  }
  EXPECT_EQ(server.client().Get("/fr/select/" + slug)->status, 404);

  auto asset = server.client().Get(script);
  ASSERT_EQ(asset->status, 200) << script;
  EXPECT_EQ(asset->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
  EXPECT_EQ(asset->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
  EXPECT_FALSE(asset->body.empty());
  EXPECT_EQ(server.client().Get("/page/assets/missing.js")->status, 404);
  EXPECT_EQ(server.client().Get("/page/index.html")->status, 404);
}

TEST_F(HttpTest, BadInputGetsAClearErrorAndTheServiceKeepsServing) {
  struct Case {
    const char* name;
    std::string method, path, body;
    int status;
  };
  const std::string project_path = "/api/desktop/projects/" + id;
  const Case cases[] = {
      {"malformed JSON", "POST", "/api/desktop/projects", "{\"name\": \"x\",", 400},
      {"JSON array", "POST", "/api/desktop/projects", "[]", 400},
      {"wrong-typed limit", "POST", "/api/desktop/projects", R"({"name": "x", "selectionLimit": "3"})", 400},
      {"missing name", "POST", "/api/desktop/projects", R"({"selectionLimit": 3})", 400},
      {"non-UTF-8 text", "POST", "/api/desktop/projects", "{\"name\": \"caf\xe9\", \"selectionLimit\": 3}", 400},
      {"oversized JSON", "PATCH", project_path, "{\"name\": \"" + std::string(100 * 1024, 'a') + "\"}", 413},
      {"body above any limit", "PATCH", project_path, std::string(5 * 1024 * 1024, ' '), 413},
      {"dot-dot id", "GET", "/api/desktop/projects/../selection", "", 404},
      {"encoded dot-dot id", "GET", "/api/desktop/projects/%2E%2E/selection", "", 404},
      {"NUL in id", "GET", "/api/desktop/projects/" + id + "%00/selection", "", 404},
      {"long id", "GET", "/api/desktop/projects/" + std::string(5000, 'a') + "/selection", "", 404},
      {"line too long", "GET", "/api/desktop/projects/" + std::string(9000, 'a'), "", 414},
      {"NUL in slug", "GET", "/api/client/projects/ab%00cd", "", 404},
      {"long folder id", "GET", "/api/desktop/projects?folderId=" + std::string(300, 'f'), "", 400},
  };
  for (const auto& c : cases) {
    httplib::Request req;
    req.method = c.method;
    req.path = c.path;
    req.headers = {{"Authorization", "Bearer " + token}};
    if (!c.body.empty()) req.body = c.body, req.headers.emplace("Content-Type", "application/json");
    auto answer = server.client().send(req);
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->status, c.status) << c.name << ": " << answer->body;
    EXPECT_FALSE(body_of(answer).value("error", "").empty()) << c.name << ": " << answer->body;
  }
  auto list = body_of(server.send("GET", "/api/desktop/projects", token))["projects"];
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["name"], "Wedding");
}

TEST_F(HttpTest, ARequestWithoutContentLengthHasAnEmptyBody) {
  // curl -X POST and other clients send a request without a body this way.
  struct Case {
    const char* name;
    std::string path;
    std::string status_line;
    std::string answer_part;
  };
  const Case cases[] = {
      {"route without a body", "/api/desktop/projects/" + id + "/access-code", "HTTP/1.1 200", "\"code\""},
      {"route that needs JSON", "/api/desktop/projects", "HTTP/1.1 400", "A JSON body is required"},
  };
  for (const auto& c : cases) {
    int fd = connect_and_send(server.port(), "POST " + c.path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                                                 token + "\r\nConnection: close\r\n\r\n");
    ASSERT_GE(fd, 0);
    auto answer = read_answer(fd);
    ::close(fd);
    EXPECT_TRUE(answer.starts_with(c.status_line)) << c.name << ": " << answer;
    EXPECT_NE(answer.find(c.answer_part), std::string::npos) << c.name << ": " << answer;
  }
}

TEST_F(HttpTest, LogsCarryNoTokensCodesPasswordsOrCookies) {
  std::mutex mutex;
  std::string logged;
  log::set_forwarder([&](std::string_view line) {
    std::lock_guard lock(mutex);
    logged.append(line).append("\n");
  });
  auto pair = body_of(server.send("POST", "/api/desktop/session", "",
                                  json{{"email", "ana@example.com"}, {"password", "correct horse"}}));
  server.send("POST", "/api/desktop/session", "", json{{"email", "ana@example.com"}, {"password", "wrong horse"}});
  auto rotated = body_of(server.send("POST", "/api/desktop/session/refresh", "",
                                     json{{"refreshToken", pair["refreshToken"]}}));
  server.send("POST", "/api/desktop/session/refresh", "", json{{"refreshToken", pair["refreshToken"]}});
  auto photo = body_of(server.upload(token, id, make_jpeg(8, 8), "a.jpg"))["photo"];
  server.client().Get(photo["previewUrl"].get<std::string>());
  auto code = server.new_code(token, project);
  auto cookie = server.client_cookie(token, project);
  server.client_send("GET", "/api/client/projects/" + project["slug"].get<std::string>(), cookie);
  server.client().Get("/en/select/" + project["slug"].get<std::string>());
  log::set_forwarder(nullptr);

  std::lock_guard lock(mutex);
  ASSERT_NE(logged.find("POST /api/desktop/session"), std::string::npos);  // requests are logged
  auto media_key = photo["previewUrl"].get<std::string>().substr(7, 32);
  for (const std::string& secret :
       {pair["accessToken"].get<std::string>(), pair["refreshToken"].get<std::string>(),
        rotated["accessToken"].get<std::string>(), token, code, cookie.substr(cookie.find('=') + 1),
        std::string("correct horse"), std::string("wrong horse"), project["slug"].get<std::string>(), media_key})
    EXPECT_EQ(logged.find(secret), std::string::npos) << secret;
}

http::ServerOptions short_timeouts() {
  http::ServerOptions options;
  options.head_timeout_ms = 1000;
  return options;
}

TEST(SlowClientTest, AStalledRequestIsDroppedAndOthersAreServed) {
  TestServer server(fast_settings(), short_timeouts());
  auto start = std::chrono::steady_clock::now();
  int fd = connect_and_send(server.port(),
                              "POST /api/desktop/session HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 1000\r\n\r\n{\"em");
  ASSERT_GE(fd, 0);
  EXPECT_EQ(server.client().Get("/api/desktop/projects")->status, 401);  // others are still served
  pollfd waiting{fd, POLLIN, 0};
  ASSERT_EQ(::poll(&waiting, 1, 5000), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  char buffer[512] = {};
  auto received = ::recv(fd, buffer, sizeof buffer - 1, 0);
  ::close(fd);
  ASSERT_GT(received, 0);
  EXPECT_TRUE(std::string_view(buffer).starts_with("HTTP/1.1 408")) << buffer;
}

}  // namespace
}  // namespace loupewise::proofing::testing
