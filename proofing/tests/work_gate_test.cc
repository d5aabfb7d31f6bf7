#include "service/work_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "service/crypto.h"

namespace loupewise::proofing {
namespace {

// Callers that arrive together: never more than the limit inside at once,
// every one of them served, and each gets its own work's result.
TEST(WorkGateTest, LetsNoMoreThanItsLimitInAtOnceAndServesEveryone) {
  for (int limit : {1, 2, 3}) {
    SCOPED_TRACE(limit);
    WorkGate gate(limit);
    std::atomic<int> inside = 0, most = 0, served = 0;
    std::vector<std::thread> callers;
    for (int i = 0; i < 12; ++i)
      callers.emplace_back([&, i] {
        const int answer = gate.run([&] {
          const int now = ++inside;
          for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          --inside;
          return i;
        });
        if (answer == i) ++served;
      });
    for (auto& caller : callers) caller.join();
    EXPECT_EQ(served, 12);
    EXPECT_LE(most, limit);
    EXPECT_LE(gate.peak(), limit);
  }
}

// try_run turns a caller away at once when the queue is full, and lets it
// in again once a place is free.
TEST(WorkGateTest, TryRunRefusesPastTheQueueInsteadOfWaiting) {
  WorkGate gate(1, 1);
  std::atomic<bool> release = false;
  auto hold = [&] {
    return gate.run([&] {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return 0;
    });
  };
  std::thread inside(hold), waiting(hold);
  while (gate.waiting() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(gate.try_run([] { return 7; }), std::nullopt);
  release = true;
  inside.join();
  waiting.join();
  EXPECT_EQ(gate.try_run([] { return 7; }), 7);
}

// Sign-ins arriving together hash their passwords a few at a time, each
// still with its own answer.
TEST(WorkGateTest, PasswordChecksPassTheGateAFewAtATime) {
  ASSERT_TRUE(crypto_init());
  const PasswordCost cheap{.ops = 1, .memory_bytes = 8u * 1024};
  const auto hash = hash_password("correct horse", cheap);
  ASSERT_TRUE(hash);
  std::vector<std::thread> checks;
  std::atomic<int> right = 0, wrong = 0;
  for (int i = 0; i < 16; ++i)
    checks.emplace_back([&, i] {
      const bool matches = verify_password(*hash, i % 2 ? "correct horse" : "wrong horse");
      if (matches == (i % 2 == 1)) ++(matches ? right : wrong);
    });
  for (auto& check : checks) check.join();
  EXPECT_EQ(right, 8);
  EXPECT_EQ(wrong, 8);
  EXPECT_GE(password_gate().peak(), 1);
  EXPECT_LE(password_gate().peak(), 4);
}

}  // namespace
}  // namespace loupewise::proofing
