// Password guessing over real HTTP: the delay per e-mail after failures from
// any address, the cap on sign-ins per address, and the bounded queue for
// the password gate.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "service/accounts.h"
#include "tests/server_test_support.h"

namespace loupewise::proofing::testing {
namespace {

http::ServerOptions behind_proxy() {
  http::ServerOptions options;
  options.trust_forwarded_for = true;
  return options;
}

class SignInLimitTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(add_user(server.service(), "ana@example.com", "correct horse")); }

  // A sign-in from a new address each time, so only the per-e-mail delay applies.
  httplib::Result attempt(const std::string& email, const std::string& password) {
    std::string address = "198.51.100." + std::to_string(++addresses_);
    return server.send("POST", "/api/desktop/session", "", json{{"email", email}, {"password", password}},
                       {{"X-Forwarded-For", address}});
  }
  static int retry_after(const httplib::Result& answer) {
    auto header = answer->get_header_value("Retry-After");
    return header.empty() ? 0 : std::stoi(header);
  }

  TestServer server{fast_settings(), behind_proxy()};
  int addresses_ = 0;
};

TEST_F(SignInLimitTest, AfterFiveFailuresEachAttemptWaitsADelayThatDoubles) {
  for (int i = 0; i < 5; ++i) ASSERT_EQ(attempt("ana@example.com", "wrong horse")->status, 401) << i;
  auto waiting = attempt("ana@example.com", "correct horse");  // even the right password waits
  ASSERT_EQ(waiting->status, 429);
  EXPECT_EQ(body_of(waiting)["error"], "Too many sign-in attempts; try again later");
  EXPECT_EQ(retry_after(waiting), 1);
  server.advance_ms(1000);
  EXPECT_EQ(attempt("ana@example.com", "wrong horse")->status, 401);
  EXPECT_EQ(retry_after(attempt("ana@example.com", "correct horse")), 2);
  server.advance_ms(2000);
  EXPECT_EQ(attempt("ana@example.com", "correct horse")->status, 200);
  // A success clears the failures.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(attempt("ana@example.com", "wrong horse")->status, 401) << i;
}

TEST_F(SignInLimitTest, TheDelayStopsAtFifteenMinutesSoTheHolderIsNeverLockedOut) {
  int longest = 0;
  for (int failures = 0; failures < 30; ++failures) {
    auto answer = attempt("ana@example.com", "wrong horse");
    if (answer->status == 429) {
      longest = std::max(longest, retry_after(answer));
      server.advance_ms(retry_after(answer) * 1000LL);
      answer = attempt("ana@example.com", "wrong horse");
    }
    ASSERT_EQ(answer->status, 401) << failures;
  }
  EXPECT_EQ(longest, 15 * 60);
  server.advance_ms(15 * 60 * 1000);
  EXPECT_EQ(attempt("ana@example.com", "correct horse")->status, 200);
}

TEST_F(SignInLimitTest, AnUnknownEmailIsDelayedAlike) {
  std::vector<std::pair<int, json>> known, unknown;
  for (int i = 0; i < 7; ++i) {
    auto a = attempt("ana@example.com", "wrong horse");
    auto b = attempt("nobody@example.com", "wrong horse");
    known.emplace_back(a->status, body_of(a));
    unknown.emplace_back(b->status, body_of(b));
  }
  EXPECT_EQ(known, unknown);
  EXPECT_EQ(known.back().first, 429);
}

TEST_F(SignInLimitTest, OneAddressGetsTenSignInsAMinute) {
  auto from_one_address = [&] {
    return server.send("POST", "/api/desktop/session", "",
                       json{{"email", "ana@example.com"}, {"password", "correct horse"}},
                       {{"X-Forwarded-For", "203.0.113.7"}});
  };
  for (int i = 0; i < 10; ++i) ASSERT_EQ(from_one_address()->status, 200) << i;
  auto refused = from_one_address();
  EXPECT_EQ(refused->status, 429);
  EXPECT_GT(retry_after(refused), 0);
  EXPECT_EQ(attempt("ana@example.com", "correct horse")->status, 200);  // other addresses still sign in
  server.advance_ms(60 * 1000);
  EXPECT_EQ(from_one_address()->status, 200);
}

TEST_F(SignInLimitTest, FailuresAreCountedOnTheUserUntilASuccess) {
  for (int i = 0; i < 3; ++i) attempt("ana@example.com", "wrong horse");
  auto users = list_users(server.service());
  ASSERT_TRUE(users);
  ASSERT_EQ(users->size(), 1u);
  EXPECT_EQ((*users)[0].failed_sign_ins, 3);
  EXPECT_EQ((*users)[0].last_failed_sign_in_at, server.service().now());
  EXPECT_FALSE((*users)[0].last_sign_in_at);
  attempt("ana@example.com", "correct horse");
  users = list_users(server.service());
  EXPECT_EQ((*users)[0].failed_sign_ins, 0);
  EXPECT_EQ((*users)[0].last_sign_in_at, server.service().now());
}

// Sign-ins past the checks that may wait for the password gate are told to
// come back instead of holding a connection.
TEST_F(SignInLimitTest, SignInsPastTheGatesQueueAnswer503) {
  auto& gate = password_gate();
  std::mutex mutex;
  std::condition_variable released_changed;
  bool released = false;
  std::vector<std::thread> holders;
  for (int i = 0; i < gate.limit() + gate.max_waiting(); ++i)
    holders.emplace_back([&] {
      gate.run([&] {
        std::unique_lock lock(mutex);
        released_changed.wait(lock, [&] { return released; });
        return 0;
      });
    });
  for (int i = 0; i < 500 && gate.waiting() < gate.max_waiting(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(gate.waiting(), gate.max_waiting());

  auto busy = attempt("ana@example.com", "correct horse");
  EXPECT_EQ(busy->status, 503);
  EXPECT_EQ(retry_after(busy), 1);
  EXPECT_FALSE(body_of(busy).value("error", "").empty());
  {
    std::lock_guard lock(mutex);
    released = true;
  }
  released_changed.notify_all();
  for (auto& holder : holders) holder.join();
  EXPECT_EQ(attempt("ana@example.com", "correct horse")->status, 200);
}

// The places for password checks are kept in the records, shared with every
// other process: when they are all held a sign-in is refused as at a full gate,
// and a place comes free when its holder gives it back or its lease runs out.
TEST_F(SignInLimitTest, SignInsPastThePlacesHeldInTheRecordsAnswer503) {
  auto& service = server.service();
  const int capacity = password_gate().limit() + password_gate().max_waiting();
  auto hold_every_place = [&] {
    for (int i = 0; i < capacity; ++i)
      ASSERT_EQ(service.records.enter_hash_slot("elsewhere-" + std::to_string(i), service.now(), 30'000, capacity),
                Stored<bool>(true));
  };
  hold_every_place();
  auto busy = attempt("ana@example.com", "correct horse");
  EXPECT_EQ(busy->status, 503);
  EXPECT_EQ(retry_after(busy), 1);
  EXPECT_EQ(body_of(busy)["error"], "The service is busy; try again in a moment");

  ASSERT_TRUE(service.records.leave_hash_slot("elsewhere-0"));
  EXPECT_EQ(attempt("ana@example.com", "correct horse")->status, 200);
  // The sign-in gave its place back: it is free for the next.
  ASSERT_EQ(service.records.enter_hash_slot("elsewhere-0", service.now(), 30'000, capacity), Stored<bool>(true));
  EXPECT_EQ(attempt("ana@example.com", "correct horse")->status, 503);

  server.advance_ms(30'000);  // the holders are gone without giving their places back
  EXPECT_EQ(attempt("ana@example.com", "correct horse")->status, 200);
}

}  // namespace
}  // namespace loupewise::proofing::testing
