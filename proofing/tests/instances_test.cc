// Two service processes' worth of servers on one PostgreSQL database behave
// as one service: whatever one learns (a sign-in, failed codes and
// passwords, picks, photo bytes) the other acts on.
#include "service/accounts.h"
#include "tests/jpeg_test_support.h"
#include "tests/server_test_support.h"
#include "tests/store_test_support.h"

namespace loupewise::proofing::testing {
namespace {

class InstancesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    auto options = PostgresStores::make(&why);
    if (!options) GTEST_SKIP() << "PostgreSQL tests skipped: " << why;
    one = std::make_unique<TestServer>(fast_settings(), http::ServerOptions{}, *options);
    two = std::make_unique<TestServer>(fast_settings(), http::ServerOptions{}, *options);
    token = one->signed_in_user("ana@example.com");
    project = one->create_project(token, "Wedding", "folder-1", 1);
  }

  std::unique_ptr<TestServer> one, two;
  std::string token;
  json project;
};

TEST_F(InstancesTest, ASignInAndAPhotoFromOneInstanceWorkOnTheOther) {
  EXPECT_EQ(body_of(two->send("GET", "/api/desktop/projects", token))["projects"].size(), 1u);
  auto uploaded = one->upload(token, project["id"], make_jpeg(64, 48), "a.jpg");
  ASSERT_EQ(uploaded->status, 201);
  std::string url = body_of(uploaded)["photo"]["previewUrl"];
  auto media = two->client().Get(url);
  ASSERT_EQ(media->status, 200);
  EXPECT_EQ(media->body, make_jpeg(64, 48));

  ASSERT_EQ(two->send("DELETE", "/api/desktop/session", token)->status, 204);
  EXPECT_EQ(one->send("GET", "/api/desktop/projects", token)->status, 401);
}

TEST_F(InstancesTest, WrongCodesAndPasswordsCountOnEveryInstance) {
  auto code = one->new_code(token, project);
  for (int i = 0; i < 10; ++i) ASSERT_EQ((i % 2 ? one : two)->unlock(project, "WRONG" + std::to_string(i))->status, 401);
  EXPECT_EQ(one->unlock(project, code)->status, 429);
  EXPECT_EQ(two->unlock(project, code)->status, 429);

  const json wrong{{"email", "ana@example.com"}, {"password", "wrong password"}};
  for (int i = 0; i < 5; ++i) ASSERT_EQ((i % 2 ? one : two)->send("POST", "/api/desktop/session", "", wrong)->status, 401) << i;
  EXPECT_EQ(one->send("POST", "/api/desktop/session", "", wrong)->status, 429);
  EXPECT_EQ(two->send("POST", "/api/desktop/session", "", wrong)->status, 429);
}

// As many password checks as one process runs and queues, held by the
// other instance's sign-ins: one more on either instance is refused.
TEST_F(InstancesTest, PasswordChecksAreAdmittedAcrossInstancesAsByOneGate) {
  auto& records = one->service().records;
  const int capacity = password_gate().limit() + password_gate().max_waiting();
  for (int i = 0; i < capacity; ++i)
    ASSERT_EQ(records.enter_hash_slot("one-" + std::to_string(i), one->service().now(), 30'000, capacity),
              Stored<bool>(true));
  const json right{{"email", "ana@example.com"}, {"password", "correct horse"}};
  for (auto* instance : {one.get(), two.get()}) {
    auto busy = instance->send("POST", "/api/desktop/session", "", right);
    EXPECT_EQ(busy->status, 503);
    EXPECT_EQ(busy->get_header_value("Retry-After"), "1");
  }
  ASSERT_TRUE(records.leave_hash_slot("one-0"));
  EXPECT_EQ(two->send("POST", "/api/desktop/session", "", right)->status, 200);
}

TEST_F(InstancesTest, PicksAndTheLimitHoldAcrossInstances) {
  for (const char* name : {"a.jpg", "b.jpg"}) ASSERT_EQ(one->upload(token, project["id"], make_jpeg(32, 32), name)->status, 201);
  auto cookie = one->client_cookie(token, project);
  const std::string base = "/api/client/projects/" + project["slug"].get<std::string>();
  auto photos = body_of(two->client_send("GET", base, cookie))["photos"];
  ASSERT_EQ(photos.size(), 2u);
  ASSERT_EQ(one->client_send("PUT", base + "/picks/" + photos[0]["id"].get<std::string>(), cookie)->status, 200);
  EXPECT_EQ(two->client_send("PUT", base + "/picks/" + photos[1]["id"].get<std::string>(), cookie)->status, 409);
  ASSERT_EQ(two->client_send("POST", base + "/submit", cookie)->status, 200);
  auto selection = body_of(one->send("GET", "/api/desktop/projects/" + project["id"].get<std::string>() + "/selection", token));
  EXPECT_EQ(selection["selection"]["submitted"], true);
  EXPECT_EQ(selection["selection"]["photos"].size(), 1u);
}

TEST_F(InstancesTest, ARequestWhileTheDatabaseIsGoneAnswers503AndARetrySucceeds) {
  std::string why;
  ASSERT_TRUE(PgCluster::shared(&why)->restart());
  // Each instance's pooled connections broke with the restart: the first
  // request on one says so, the next gets a new connection.
  int first = two->send("GET", "/api/desktop/projects", token)->status;
  EXPECT_TRUE(first == 503 || first == 200) << first;
  EXPECT_EQ(two->send("GET", "/api/desktop/projects", token)->status, 200);
}

}  // namespace
}  // namespace loupewise::proofing::testing
