/*
 * Sends notifications through the send_native_notification command and compares the reply and the
 * log with what the test host recorded. The first test covers calls the service accepts, the
 * second a service told to refuse. Both read host_.notifications() afterwards, so a reply of
 * success alone is not enough to pass.
 */
#include "settings/settings_test_support.h"

namespace loupewise {
namespace {

using NotificationsTest = testing::SettingsTest;

TEST_F(NotificationsTest, TitleAndOptionalBodyReachTheService) {
  struct Case {
    Json args;
    std::string title;
    std::optional<std::string> body;
  };
  // A null body and an absent one both arrive as no body, while "" arrives as an empty one. An
  // empty title is accepted.
  const Case cases[] = {
      {{{"title", "Export finished"}, {"body", "12 photos copied"}}, "Export finished", "12 photos copied"},
      {{{"title", "Export finished"}, {"body", nullptr}}, "Export finished", std::nullopt},
      {{{"title", ""}}, "", std::nullopt},
      {{{"title", "Update"}, {"body", ""}}, "Update", ""},
  };
  for (const auto& c : cases) {
    auto sent = invoke("send_native_notification", c.args);
    ASSERT_TRUE(sent.ok) << sent.value;
    EXPECT_TRUE(sent.value.is_null());
  }
  auto shown = host_.notifications();
  // The records are paired with the cases by index, so the sizes must agree before the loop runs.
  ASSERT_EQ(shown.size(), std::size(cases));
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].title, cases[i].title);
    EXPECT_EQ(shown[i].body, cases[i].body);
  }
  EXPECT_TRUE(logged("[loupewise_lib::commands::notifications][INFO] Sending native notification: Export finished"));
  EXPECT_TRUE(logged("[INFO] Native notification sent successfully"));
}

TEST_F(NotificationsTest, RefusalCarriesTheServiceMessage) {
  const std::string reason = "The name org.freedesktop.Notifications was not provided by any .service files";
  host_.fail_notifications(reason);
  auto failed = invoke("send_native_notification", {{"title", "Export finished"}, {"body", nullptr}});
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.value, "Failed to send notification: " + reason);
  EXPECT_TRUE(logged("[ERROR] Failed to send native notification: " + reason));
  EXPECT_FALSE(logged("sent successfully"));
  EXPECT_TRUE(host_.notifications().empty());
}

}  // namespace
}  // namespace loupewise
