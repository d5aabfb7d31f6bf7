// The desktop host hands the core's proofing client the sign-in's base URL
// and tokens, asked for from a worker thread as commands do.
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "gui_thread.h"
#include "proofing/proofing_account.h"
#include "qt_host.h"
#include "qt_test_support.h"
#include "services/folder_picker.h"
#include "testing/temp_dir_test_support.h"
#include "tests/child_service_test_support.h"
#include "web/bridge.h"

namespace loupewise::shell {
namespace {

using proofing::testing::ChildService;
using proofing::testing::run_command;

constexpr char kEmail[] = "ana@example.com";
constexpr char kPassword[] = "correct horse";

// What `work` answers when run on a worker thread while the GUI thread spins.
template <typename Work>
auto on_worker(Work work) {
  auto answer = std::async(std::launch::async, work);
  EXPECT_TRUE(testing::spin_until(
      [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 30000));
  return answer.get();
}

TEST(QtHostProofing, CommandsGetTheSignInsTokenAndARefreshedOneAndNoneWithoutASignIn) {
  ASSERT_EQ(::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1), 0);  // no keyring
  testing::qt_test_app();
  loupewise::testing::TempDir data, app_data;
  ASSERT_EQ(run_command({"add-user", "--data-dir", data.path().string(), kEmail}, std::string(kPassword) + "\n").exit_code, 0);
  ChildService service(data.path());
  const std::string base = "http://127.0.0.1:" + std::to_string(service.port());

  ProofingAccount account(app_data.path() / "proofing.json", SecretStore("com.loupewise.app.tests"));
  account.start();
  ASSERT_TRUE(account.set_base_url(base));
  QThreadPool pool;
  Bridge bridge(pool);
  GuiThread gui;
  FolderPicker picker(gui, QString());
  QtHost host(app_data.path(), bridge, picker, gui);
  EXPECT_EQ(on_worker([&] { return host.proofing_access_token(false); }).error(), "Not signed in");
  host.set_proofing(&account);

  EXPECT_EQ(on_worker([&] { return host.proofing_base_url(); }), base);
  EXPECT_EQ(on_worker([&] { return host.proofing_access_token(false); }).error(), "Not signed in");

  std::optional<std::expected<std::string, ProofingFailure>> signed_in;
  account.sign_in(kEmail, kPassword, [&](auto done) { signed_in = std::move(done); });
  ASSERT_TRUE(testing::spin_until([&] { return signed_in.has_value(); }, 30000));
  ASSERT_TRUE(*signed_in);

  auto first = on_worker([&] { return host.proofing_access_token(false); });
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(on_worker([&] { return host.proofing_access_token(false); }), first);
  auto fresh = on_worker([&] { return host.proofing_access_token(true); });
  ASSERT_TRUE(fresh) << fresh.error();
  EXPECT_NE(*fresh, *first);
  gui.stop();
}

}  // namespace
}  // namespace loupewise::shell
