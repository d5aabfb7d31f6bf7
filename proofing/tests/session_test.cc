// Desktop sign-in over real HTTP: tokens, expiry, refresh rotation, reuse.
#include <fstream>
#include <sstream>

#include "service/accounts.h"
#include "tests/server_test_support.h"

namespace loupewise::proofing::testing {
namespace {

constexpr std::int64_t kMinute = 60 * 1000;

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(add_user(server.service(), "ana@example.com", "correct horse")); }

  json sign_in(const std::string& email = "ana@example.com", const std::string& password = "correct horse") {
    auto answer = server.send("POST", "/api/desktop/session", "", json{{"email", email}, {"password", password}});
    EXPECT_TRUE(answer);
    last_status = answer ? answer->status : 0;
    return body_of(answer);
  }
  json refresh(const std::string& token) {
    auto answer = server.send("POST", "/api/desktop/session/refresh", "", json{{"refreshToken", token}});
    last_status = answer ? answer->status : 0;
    return body_of(answer);
  }
  int projects_status(const std::string& token) {
    auto answer = server.send("GET", "/api/desktop/projects", token);
    return answer ? answer->status : 0;
  }
  std::string projects_error(const std::string& token) {
    return body_of(server.send("GET", "/api/desktop/projects", token)).value("error", "");
  }

  TestServer server;
  int last_status = 0;
};

TEST_F(SessionTest, SignInAnswersTokenPairWithExpiryInFifteenMinutes) {
  auto before = server.service().now();
  auto pair = sign_in();
  ASSERT_EQ(last_status, 200);
  ASSERT_TRUE(pair["accessToken"].is_string());
  ASSERT_TRUE(pair["refreshToken"].is_string());
  ASSERT_TRUE(pair["expiresAt"].is_number_integer());
  EXPECT_EQ(pair["expiresAt"].get<std::int64_t>(), before + 15 * kMinute);
  EXPECT_EQ(pair["accessToken"].get<std::string>().size(), 43u);  // 32 bytes, base64url
  EXPECT_NE(pair["accessToken"], pair["refreshToken"]);
  EXPECT_EQ(projects_status(pair["accessToken"]), 200);
}

TEST_F(SessionTest, WrongPasswordAndUnknownEmailAnswerAlike) {
  auto wrong_password = sign_in("ana@example.com", "wrong horse");
  int wrong_password_status = last_status;
  auto unknown_email = sign_in("bob@example.com", "correct horse");
  EXPECT_EQ(wrong_password_status, 401);
  EXPECT_EQ(last_status, 401);
  EXPECT_EQ(wrong_password, unknown_email);
  EXPECT_EQ(wrong_password["error"], "Wrong e-mail or password");
}

TEST_F(SessionTest, EmailMatchesWithoutRegardToCase) {
  sign_in("ANA@Example.com");
  EXPECT_EQ(last_status, 200);
}

TEST_F(SessionTest, APasswordIsTakenExactlyAsTyped) {
  const std::string password = "tab\there, \xe5\xaf\x86\xe7\xa0\x81 ";
  ASSERT_TRUE(add_user(server.service(), "bob@example.com", password));
  sign_in("bob@example.com", password);
  EXPECT_EQ(last_status, 200);
  sign_in("bob@example.com", "tab\there, \xe5\xaf\x86\xe7\xa0\x81");
  EXPECT_EQ(last_status, 401);
}

TEST_F(SessionTest, MalformedSignInBodiesAreRefusedWithAnError) {
  struct Case {
    const char* name;
    std::string body;
  };
  const Case cases[] = {
      {"malformed JSON", "{\"email\": "},
      {"not an object", "[1, 2]"},
      {"missing password", R"({"email": "ana@example.com"})"},
      {"password not a string", R"({"email": "ana@example.com", "password": 12345678})"},
      {"empty body", ""},
  };
  for (const auto& c : cases) {
    auto answer = server.client().Post("/api/desktop/session", c.body, "application/json");
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ(answer->status, 400) << c.name;
    EXPECT_FALSE(body_of(answer).value("error", "").empty()) << c.name;
  }
}

TEST_F(SessionTest, RequestsWithoutValidAccessTokenAnswer401WithReason) {
  auto pair = sign_in();
  EXPECT_EQ(projects_error(""), "Not signed in");
  EXPECT_EQ(projects_error("not-a-token"), "Invalid access token");
  server.advance_ms(15 * kMinute);
  EXPECT_EQ(projects_status(pair["accessToken"]), 401);
  EXPECT_EQ(projects_error(pair["accessToken"]), "Access token expired");
}

TEST_F(SessionTest, RefreshRotatesThePairAndTheOldRefreshTokenStopsWorking) {
  auto first = sign_in();
  server.advance_ms(20 * kMinute);
  auto second = refresh(first["refreshToken"]);
  ASSERT_EQ(last_status, 200);
  EXPECT_NE(second["refreshToken"], first["refreshToken"]);
  EXPECT_EQ(second["expiresAt"].get<std::int64_t>(), server.service().now() + 15 * kMinute);
  EXPECT_EQ(projects_status(second["accessToken"]), 200);

  auto third = refresh(second["refreshToken"]);
  ASSERT_EQ(last_status, 200);
  EXPECT_EQ(projects_status(third["accessToken"]), 200);
}

TEST_F(SessionTest, ReusingARotatedRefreshTokenEndsTheWholeSignIn) {
  auto first = sign_in();
  auto other_sign_in = sign_in();
  auto second = refresh(first["refreshToken"]);
  ASSERT_EQ(last_status, 200);

  // A stolen copy of the first refresh token is shown again.
  auto reuse = refresh(first["refreshToken"]);
  EXPECT_EQ(last_status, 401);
  EXPECT_FALSE(reuse.value("error", "").empty());

  EXPECT_EQ(projects_status(second["accessToken"]), 401);
  refresh(second["refreshToken"]);
  EXPECT_EQ(last_status, 401);
  // Another sign-in of the same user is untouched.
  EXPECT_EQ(projects_status(other_sign_in["accessToken"]), 200);
}

TEST_F(SessionTest, RefreshTokenExpiresAfterThirtyDays) {
  auto pair = sign_in();
  server.advance_ms(30LL * 24 * 60 * kMinute);
  auto answer = refresh(pair["refreshToken"]);
  EXPECT_EQ(last_status, 401);
  EXPECT_EQ(answer["error"], "Refresh token expired");
}

TEST_F(SessionTest, UnknownRefreshTokenIsRefused) {
  auto answer = refresh("made-up");
  EXPECT_EQ(last_status, 401);
  EXPECT_EQ(answer["error"], "Invalid refresh token");
}

TEST_F(SessionTest, SignOutEndsAccessAndRefreshTokens) {
  auto pair = sign_in();
  auto answer = server.send("DELETE", "/api/desktop/session", pair["accessToken"]);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 204);
  EXPECT_EQ(projects_status(pair["accessToken"]), 401);
  refresh(pair["refreshToken"]);
  EXPECT_EQ(last_status, 401);
  EXPECT_EQ(server.send("DELETE", "/api/desktop/session", "")->status, 401);
}

TEST_F(SessionTest, NewPasswordEndsExistingSignIns) {
  auto pair = sign_in();
  ASSERT_TRUE(set_password(server.service(), "ana@example.com", "battery staple"));
  EXPECT_EQ(projects_status(pair["accessToken"]), 401);
  sign_in("ana@example.com", "battery staple");
  EXPECT_EQ(last_status, 200);
}

TEST_F(SessionTest, TheDatabaseHoldsNoTokenOrPassword) {
  auto pair = sign_in();
  auto rotated = refresh(pair["refreshToken"]);
  std::string stored;
  for (auto name : {"proofing.db", "proofing.db-wal"}) {
    std::ifstream in(server.data_dir() / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    stored += bytes.str();
  }
  ASSERT_FALSE(stored.empty());
  for (const auto& secret : {pair["accessToken"].get<std::string>(), pair["refreshToken"].get<std::string>(),
                             rotated["accessToken"].get<std::string>(), std::string("correct horse")})
    EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
}

}  // namespace
}  // namespace loupewise::proofing::testing
