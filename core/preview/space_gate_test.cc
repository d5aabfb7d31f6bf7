// The pause of the preview workers while the data disk is short of room.
#include "preview/space_gate.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace loupewise::preview {
namespace {

TEST(SpaceReserve, TwoHundredMegabytesOrTwoPercent) {
  struct Case {
    std::uint64_t total, reserve;
  } cases[] = {{0, 200'000'000}, {1'000'000'000, 200'000'000}, {10'000'000'000, 200'000'000},
               {100'000'000'000, 2'000'000'000}};
  for (const auto& c : cases) EXPECT_EQ(space_reserve(c.total), c.reserve) << c.total;
}

struct Script {
  std::atomic<std::uint64_t> available{1'000'000'000};
  std::mutex mutex;
  std::vector<std::pair<bool, std::uint64_t>> notices;  // (paused, free bytes)
};

SpaceGate gate_for(Script& script) {
  return SpaceGate(
      [&]() -> std::optional<DiskSpace> { return DiskSpace{script.available.load(), 10'000'000'000}; },
      [&](bool paused, const DiskSpace& space, std::uint64_t reserve) {
        EXPECT_EQ(reserve, 200'000'000u);
        std::lock_guard lock(script.mutex);
        script.notices.emplace_back(paused, space.available);
      });
}

TEST(SpaceGate, WorkersWaitWhileTheDiskIsShortAndThePauseIsToldOnce) {
  Script script;
  SpaceGate gate = gate_for(script);
  gate.poll = std::chrono::milliseconds(5);
  EXPECT_TRUE(gate.wait_for_room());
  EXPECT_TRUE(script.notices.empty());

  script.available = 150'000'000;
  std::atomic<int> through{0};
  std::vector<std::thread> workers;
  for (int i = 0; i < 3; ++i) workers.emplace_back([&] { through += gate.wait_for_room() ? 1 : 0; });
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  EXPECT_EQ(through, 0);

  script.available = 900'000'000;
  for (auto& t : workers) t.join();
  EXPECT_EQ(through, 3);
  EXPECT_EQ(script.notices, (std::vector<std::pair<bool, std::uint64_t>>{{true, 150'000'000}, {false, 900'000'000}}));
}

TEST(SpaceGate, StopReleasesAWaitingWorkerWithFalse) {
  Script script;
  script.available = 0;
  SpaceGate gate = gate_for(script);
  std::atomic<int> answer{-1};
  std::thread worker([&] { answer = gate.wait_for_room() ? 1 : 0; });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  gate.stop();
  worker.join();
  EXPECT_EQ(answer, 0);
  EXPECT_FALSE(gate.wait_for_room());
}

TEST(SpaceGate, ADiskThatCannotBeMeasuredCountsAsHavingRoom) {
  SpaceGate gate([] { return std::optional<DiskSpace>(); }, nullptr);
  EXPECT_TRUE(gate.wait_for_room());
  EXPECT_TRUE(disk_space("/no/such/folder/at/all") == std::nullopt);
  EXPECT_GT(disk_space("/")->total, 0u);
}

}  // namespace
}  // namespace loupewise::preview
