// The sign-in against a real loupewise-proofing on loopback, on a desktop
// without a keyring (the tests' session bus address leads nowhere).
#include "proofing/proofing_account.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "qt_test_support.h"
#include "testing/temp_dir_test_support.h"
#include "tests/child_service_test_support.h"

namespace loupewise::shell {
namespace {

using proofing::testing::ChildService;
using proofing::testing::run_command;

constexpr char kEmail[] = "ana@example.com";
constexpr char kPassword[] = "correct horse";

// No Secret Service can be reached from these tests.
const bool kNoKeyring = [] { return ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1) == 0; }();

// Waits for the callback `start` hands its result to.
template <typename T, typename Start>
T await(Start start) {
  // The callback may run inside start() or later from the event loop, and the optional covers
  // both. The wait of 30 seconds is longer than the account's 20-second transfer timeout, so a
  // stalled request can still report its own failure. Without an answer the test has already
  // failed, and the default value merely lets it go on.
  std::optional<T> result;
  start([&result](T value) { result = std::move(value); });
  EXPECT_TRUE(testing::spin_until([&] { return result.has_value(); }, 30000)) << "no answer";
  return result ? std::move(*result) : T{};
}

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ProofingAccountTest : public ::testing::Test {
 protected:
  // The user is added before the service starts on the same data directory, with the password
  // passed on standard input. The account comes last because make_account() needs the service's
  // port.
  void SetUp() override {
    ASSERT_TRUE(kNoKeyring);
    testing::qt_test_app();
    auto added = run_command({"add-user", "--data-dir", data.path().string(), kEmail}, std::string(kPassword) + "\n");
    ASSERT_EQ(added.exit_code, 0) << added.output;
    service = std::make_unique<ChildService>(data.path());
    account = make_account();
  }

  // Goes through the same steps as an app start: read the keyring, wait until that has finished,
  // then set the address. Waiting matters because start() may still clear the stored e-mail. A
  // second account made in the same test finds this address already in the settings file, so
  // setting it again changes nothing.
  std::unique_ptr<ProofingAccount> make_account() {
    auto made = std::make_unique<ProofingAccount>(settings_file(), SecretStore("com.loupewise.app.tests"));
    bool ready = false;
    made->start();
    made->when_ready([&ready] { ready = true; });
    EXPECT_TRUE(testing::spin_until([&] { return ready; }, 30000));
    EXPECT_TRUE(made->set_base_url("http://127.0.0.1:" + std::to_string(service->port())));
    return made;
  }

  std::filesystem::path settings_file() const { return app_data.path() / "proofing.json"; }

  std::expected<std::string, ProofingFailure> sign_in(const std::string& password = kPassword) {
    return await<std::expected<std::string, ProofingFailure>>(
        [&](auto done) { account->sign_in(kEmail, password, std::move(done)); });
  }
  std::expected<ProofingToken, ProofingFailure> refresh() {
    return await<std::expected<ProofingToken, ProofingFailure>>([&](auto done) { account->refresh(std::move(done)); });
  }
  std::expected<std::optional<ProofingToken>, ProofingFailure> access_token() {
    return await<std::expected<std::optional<ProofingToken>, ProofingFailure>>(
        [&](auto done) { account->access_token(std::move(done)); });
  }

  // Members are destroyed in reverse order: the account goes first, then the service, and the
  // directories they use last.
  loupewise::testing::TempDir data;
  loupewise::testing::TempDir app_data;
  std::unique_ptr<ChildService> service;
  std::unique_ptr<ProofingAccount> account;
};

TEST_F(ProofingAccountTest, SignInKeepsTheTokensInMemoryAndOnlyTheEmailOnDisk) {
  // Connected after the fixture has set the address, so that change is not counted.
  int changes = 0;
  QObject::connect(account.get(), &ProofingAccount::changed, [&changes] { ++changes; });
  auto signed_in = sign_in();
  ASSERT_TRUE(signed_in) << signed_in.error().message;
  EXPECT_EQ(*signed_in, kEmail);
  EXPECT_EQ(changes, 1);

  const auto state = account->state();
  EXPECT_EQ(state.email, kEmail);
  EXPECT_FALSE(state.keyring);

  auto token = access_token();
  ASSERT_TRUE(token && *token);
  const auto now_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Both sides are in milliseconds. An expiry given in seconds would be about a thousand times too
  // small and fail here.
  EXPECT_GT((*token)->expires_at, now_ms);

  const std::string saved = file_text(settings_file());
  EXPECT_NE(saved.find(kEmail), std::string::npos) << saved;
  EXPECT_EQ(saved.find((*token)->access_token), std::string::npos) << "the access token was written to disk";
  // Catches both JSON names, accessToken and refreshToken, whatever their values are.
  EXPECT_EQ(saved.find("Token"), std::string::npos) << saved;
}

TEST_F(ProofingAccountTest, FailedSignInsStoreNothing) {
  auto wrong = sign_in("wrong password");
  ASSERT_FALSE(wrong);
  // The status comes from the service, whereas the unreachable case below gets 0 from send().
  EXPECT_EQ(wrong.error().status, 401);
  EXPECT_FALSE(wrong.error().message.empty());
  EXPECT_FALSE(account->state().email);

  // A port nothing listens on.
  service.reset();
  auto unreachable = sign_in();
  ASSERT_FALSE(unreachable);
  EXPECT_EQ(unreachable.error().status, 0);
  // The message names the address that was tried, so the user can see whether it is the wrong one.
  EXPECT_NE(unreachable.error().message.find(account->state().base_url), std::string::npos)
      << unreachable.error().message;

  EXPECT_FALSE(account->state().email);
  EXPECT_EQ(file_text(settings_file()).find(kEmail), std::string::npos);
  // With neither token in memory the answer is an empty value and not an error, and no request is
  // sent. That is why this works with the service gone.
  auto token = access_token();
  ASSERT_TRUE(token);
  EXPECT_FALSE(*token);
}

TEST_F(ProofingAccountTest, ConcurrentRefreshesShareOneExchange) {
  ASSERT_TRUE(sign_in());
  auto before = access_token();
  ASSERT_TRUE(before && *before);

  // The service takes each refresh token once and ends the whole sign-in
  // when one is shown twice, so two exchanges would fail here.
  std::vector<std::expected<ProofingToken, ProofingFailure>> answers;
  // The calls are made without returning to the event loop, so no reply can arrive in between and
  // all three share one list.
  for (int i = 0; i < 3; ++i)
    account->refresh([&answers](std::expected<ProofingToken, ProofingFailure> token) { answers.push_back(token); });
  ASSERT_TRUE(testing::spin_until([&] { return answers.size() == 3; }, 30000));
  for (const auto& answer : answers) {
    ASSERT_TRUE(answer) << answer.error().message;
    // The same access token in each answer shows that one outcome was handed to all the callers.
    EXPECT_EQ(answer->access_token, answers.front()->access_token);
  }
  // Differs from the token before, so the callers did not simply get the one held in memory.
  EXPECT_NE(answers.front()->access_token, (*before)->access_token);

  // And the next one, in turn, still works with the exchanged token.
  auto again = refresh();
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(account->state().email, kEmail);
}

TEST_F(ProofingAccountTest, ARefreshTheServiceRefusesEndsTheSignIn) {
  ASSERT_TRUE(sign_in());
  // Removing the user leaves the account's refresh token in memory, so the next refresh still
  // reaches the service and is refused there. The command reads its confirmation from standard
  // input.
  auto removed = run_command({"remove-user", "--data-dir", data.path().string(), kEmail}, "yes\n");
  ASSERT_EQ(removed.exit_code, 0) << removed.output;

  int changes = 0;
  QObject::connect(account.get(), &ProofingAccount::changed, [&changes] { ++changes; });
  auto refused = refresh();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().status, 401);
  // One signal for the whole ending: end_sign_in() emits nothing itself and leaves that to its
  // caller's callback.
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(account->state().email);
  auto token = access_token();
  ASSERT_TRUE(token);
  EXPECT_FALSE(*token);
}

TEST_F(ProofingAccountTest, ServiceErrorsOtherThan401KeepTheSignIn) {
  ASSERT_TRUE(sign_in());
  // Stopping the service gives status 0, which says nothing about whether the refresh token is
  // still good. The account therefore keeps the e-mail and the token for a later try.
  service.reset();
  auto failed = refresh();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().status, 0);
  EXPECT_EQ(account->state().email, kEmail);
}

TEST_F(ProofingAccountTest, ChangingTheBaseUrlSignsOut) {
  ASSERT_TRUE(sign_in());
  int changes = 0;
  QObject::connect(account.get(), &ProofingAccount::changed, [&changes] { ++changes; });

  // Plain http is refused for this host although the fixture uses it for 127.0.0.1. The refusal
  // comes before anything is changed, so the sign-in stays and no signal is sent.
  auto refused = account->set_base_url("http://proof.example.com");
  ASSERT_FALSE(refused);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(account->state().email, kEmail);

  // Validation drops the trailing slash, so this equals the stored address.
  const std::string same = account->state().base_url + "/";
  ASSERT_TRUE(account->set_base_url(same));
  EXPECT_EQ(changes, 0) << "the same address is no change";

  ASSERT_TRUE(account->set_base_url("https://proof.example.com"));
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(account->state().email);
  // Read back from the file, to show that the new address was saved along with the end of the
  // sign-in.
  EXPECT_EQ(load_proofing_settings(settings_file()).base_url, "https://proof.example.com");
  auto token = access_token();
  ASSERT_TRUE(token);
  EXPECT_FALSE(*token);
}

TEST_F(ProofingAccountTest, WithoutAKeyringTheSignInEndsWithTheApp) {
  ASSERT_TRUE(sign_in());
  // The first account saved its e-mail in the settings file, and the new one loads it from there.
  // With no keyring to supply the refresh token, start() clears the e-mail again. The address is
  // the same for both accounts, so set_base_url() is not what ends the sign-in.
  account.reset();
  account = make_account();
  EXPECT_FALSE(account->state().keyring);
  EXPECT_FALSE(account->state().email);
  auto token = access_token();
  ASSERT_TRUE(token);
  EXPECT_FALSE(*token);
}

TEST_F(ProofingAccountTest, SignOutEndsTheTokensAtTheService) {
  ASSERT_TRUE(sign_in());
  bool done = false;
  account->sign_out([&done] { done = true; });
  // Without a keyring to erase from, `done` has already run inside sign_out(), and the answer to
  // the DELETE request is not waited for.
  ASSERT_TRUE(testing::spin_until([&] { return done; }));
  EXPECT_FALSE(account->state().email);
  // The refresh token is gone from memory, so refresh() gives this 401 itself without sending a
  // request.
  auto refused = refresh();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().status, 401);
}

}  // namespace
}  // namespace loupewise::shell
