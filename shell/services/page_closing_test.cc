#include "services/page_closing.h"

#include <gtest/gtest.h>

#include <memory>

#include "qt_test_support.h"
#include "services/services.h"

namespace loupewise::shell {
namespace {

using namespace std::chrono_literals;

// A page on the other end of the services: it counts the "window.closing"
// notifications and answers each with "window.readyToClose" when told to.
class PageClosingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::qt_test_app();
    QObject::connect(&services_, &ShellServices::notified, [this](const QString& name, const QString&) {
      if (name != "window.closing") return;
      ++closing_notices_;
      if (page_answers_) ready_to_close();
    });
    QObject::connect(&services_, &ShellServices::answered, [this](int, bool ok, const QString&) {
      answers_ += ok ? 1 : 0;
    });
  }

  void ready_to_close() { services_.call(++request_id_, "window.readyToClose", "{}"); }

  ShellServices services_;
  bool page_answers_ = true;
  int closing_notices_ = 0;
  int answers_ = 0;
  int request_id_ = 0;
  int done_ = 0;
};

TEST_F(PageClosingTest, EndsTheWaitWhenThePageIsReady) {
  PageClosing closing(services_);
  closing.ask(60s, [this] { ++done_; });
  ASSERT_TRUE(testing::spin_until([&] { return done_ > 0; }));
  EXPECT_EQ(closing_notices_, 1);
  // A late or repeated answer is still answered and ends nothing twice.
  ready_to_close();
  ASSERT_TRUE(testing::spin_until([&] { return answers_ == 2; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(done_, 1);
}

TEST_F(PageClosingTest, AHungPageIsWaitedForOnlyUntilTheTimeout) {
  page_answers_ = false;
  PageClosing closing(services_);
  closing.ask(50ms, [this] { ++done_; });
  ASSERT_TRUE(testing::spin_until([&] { return done_ > 0; }));
  EXPECT_EQ(closing_notices_, 1);
  ready_to_close();
  ASSERT_TRUE(testing::spin_until([&] { return answers_ == 1; }));
  QCoreApplication::processEvents();
  EXPECT_EQ(done_, 1);
}

TEST_F(PageClosingTest, AnAnswerWithoutAQuestionChangesNothing) {
  PageClosing closing(services_);
  ready_to_close();
  ASSERT_TRUE(testing::spin_until([&] { return answers_ == 1; }));
  page_answers_ = false;
  closing.ask(50ms, [this] { ++done_; });
  // The earlier answer does not count for this wait: it still runs out.
  QCoreApplication::processEvents();
  EXPECT_EQ(done_, 0);
  ASSERT_TRUE(testing::spin_until([&] { return done_ > 0; }));
}

TEST_F(PageClosingTest, NothingRunsOnceTheWaiterIsGone) {
  page_answers_ = false;
  auto closing = std::make_unique<PageClosing>(services_);
  closing->ask(20ms, [this] { ++done_; });
  closing.reset();
  ready_to_close();
  ASSERT_TRUE(testing::spin_until([&] { return answers_ == 1; }));
  testing::spin_until([] { return false; }, 100);
  EXPECT_EQ(done_, 0);
}

}  // namespace
}  // namespace loupewise::shell
