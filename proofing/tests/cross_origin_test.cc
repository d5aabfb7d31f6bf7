// Other web pages cannot use the service through the photographer's browser:
// CORS answers only the desktop app's page, and a Host that is not the
// service's own (a name rebound to this machine) is refused.
#include <unistd.h>

#include "tests/raw_http_test_support.h"
#include "tests/server_test_support.h"

namespace loupewise::proofing::testing {
namespace {

class CrossOriginTest : public ::testing::Test {
 protected:
  TestServer server;
  std::string token = server.signed_in_user("ana@example.com");
  json project = server.create_project(token);
};

TEST_F(CrossOriginTest, OnlyTheDesktopAppsOriginGetsCorsAnswers) {
  const std::string path = "/api/desktop/projects/" + project["id"].get<std::string>();
  struct Case {
    const char* origin;
    bool allowed;
  };
  const Case cases[] = {
      {"app://localhost", true},
      {"http://evil.example", false},
      {"http://127.0.0.1:1", false},
      {"null", false},
      {"app://localhost.evil.example", false},
  };
  for (const auto& c : cases) {
    httplib::Request preflight;
    preflight.method = "OPTIONS";
    preflight.path = path;
    preflight.headers = {{"Origin", c.origin}, {"Access-Control-Request-Method", "PATCH"},
                         {"Access-Control-Request-Headers", "authorization"}};
    auto answer = server.client().send(preflight);
    ASSERT_TRUE(answer) << c.origin;
    EXPECT_EQ(answer->status, c.allowed ? 204 : 403) << c.origin;
    EXPECT_EQ(answer->has_header("Access-Control-Allow-Methods"), c.allowed) << c.origin;
    EXPECT_EQ(answer->has_header("Access-Control-Allow-Headers"), c.allowed) << c.origin;

    auto read = server.send("GET", path, token, std::nullopt, {{"Origin", c.origin}});
    ASSERT_EQ(read->status, 200) << c.origin;  // the browser, not the service, withholds the answer
    EXPECT_EQ(read->get_header_value("Access-Control-Allow-Origin"), c.allowed ? c.origin : "") << c.origin;
    EXPECT_EQ(read->get_header_value("Vary"), "Origin") << c.origin;
  }
  // Nothing outside the desktop API answers CORS at all.
  httplib::Request preflight;
  preflight.method = "OPTIONS";
  preflight.path = "/api/client/projects/" + project["slug"].get<std::string>() + "/unlock";
  preflight.headers = {{"Origin", "app://localhost"}, {"Access-Control-Request-Method", "POST"}};
  auto client_api = server.client().send(preflight);
  EXPECT_FALSE(client_api->has_header("Access-Control-Allow-Origin"));
  EXPECT_FALSE(client_api->has_header("Access-Control-Allow-Methods"));
}

// The Host a raw request names, and whether the service answers it.
struct HostCase {
  std::string host;
  bool served;
};

void expect_hosts(int port, const std::vector<HostCase>& cases) {
  for (const auto& c : cases) {
    std::string head = c.host == "(none)" ? "" : "Host: " + c.host + "\r\n";
    int fd = connect_and_send(port, "GET /api/desktop/projects HTTP/1.1\r\n" + head + "Connection: close\r\n\r\n");
    ASSERT_GE(fd, 0);
    auto answer = read_answer(fd);
    ::close(fd);
    if (c.served) EXPECT_TRUE(answer.starts_with("HTTP/1.1 401")) << c.host << ": " << answer;
    else {
      EXPECT_TRUE(answer.starts_with("HTTP/1.1 421")) << c.host << ": " << answer;
      EXPECT_NE(answer.find("does not answer for that host"), std::string::npos) << c.host;
    }
  }
}

TEST_F(CrossOriginTest, InLocalModeOnlyLoopbackHostsAreServed) {
  auto port = std::to_string(server.port());
  expect_hosts(server.port(), {
                                  {"127.0.0.1:" + port, true},
                                  {"127.0.0.1", true},
                                  {"localhost:" + port, true},
                                  {"LOCALHOST:" + port, true},
                                  {"[::1]:" + port, true},
                                  {"evil.example:" + port, false},  // a name rebound to 127.0.0.1
                                  {"127.0.0.1.evil.example", false},
                                  {"", false},
                                  {"(none)", false},
                              });
}

TEST(PublicHostTest, BehindAProxyOnlyThePublicHostIsServed) {
  http::ServerOptions options;
  options.public_url = "https://proof.example.com";
  TestServer server(fast_settings(), options);
  expect_hosts(server.port(), {
                                  {"proof.example.com", true},
                                  {"Proof.Example.com:443", true},
                                  {"evil.example", false},
                                  {"127.0.0.1:" + std::to_string(server.port()), false},
                                  {"proof.example.com.evil.example", false},
                              });
  // The test client names the public host, so the API works as usual.
  EXPECT_EQ(server.send("GET", "/api/desktop/projects")->status, 401);
}

}  // namespace
}  // namespace loupewise::proofing::testing
