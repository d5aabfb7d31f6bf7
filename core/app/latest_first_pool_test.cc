// The background pool that runs the latest asked work first.
#include "app/latest_first_pool.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace loupewise {
namespace {

// A pool of one thread held busy until release(), so jobs queue behind it.
struct HeldPool {
  HeldPool() {
    pool->submit([this] {
      started.set_value();
      released.get_future().wait();
    });
    started.get_future().wait();
  }
  void release() { released.set_value(); }

  std::promise<void> started, released;
  std::unique_ptr<LatestFirstPool> pool = std::make_unique<LatestFirstPool>(1);
};

TEST(LatestFirstPoolTest, RunsTheLatestJobFirstAndDropsCancelledOnes) {
  HeldPool held;
  std::mutex mutex;
  std::string order;
  auto record = [&](char name) {
    return [&, name] {
      std::lock_guard lock(mutex);
      order += name;
    };
  };
  // Asked first, so run last: tells when the queue is empty.
  std::promise<void> drained;
  held.pool->submit([&] { drained.set_value(); });
  auto gave_up = std::make_shared<std::atomic<bool>>(false);
  auto still_wanted = std::make_shared<std::atomic<bool>>(false);
  held.pool->submit(record('a'));
  held.pool->submit(record('b'), gave_up);
  held.pool->submit(record('c'), still_wanted);
  held.pool->submit(record('d'));
  gave_up->store(true);  // after asking, before a worker takes it
  held.release();
  drained.get_future().wait();
  EXPECT_EQ(order, "dca");
}

TEST(LatestFirstPoolTest, GoingAwayDropsTheJobsNotStarted) {
  HeldPool held;
  std::atomic<bool> ran{false};
  held.pool->submit([&] { ran = true; });
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    held.release();
  });
  held.pool.reset();  // waits for the running job only
  releaser.join();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace loupewise
