// The preview queue's order, prioritize, counters and workers.
#include "preview/scheduler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>

namespace loupewise::preview {
namespace {

std::vector<PreviewTask> batch(std::size_t n, const std::string& prefix = "") {
  std::vector<PreviewTask> tasks;
  for (std::size_t i = 0; i < n; ++i)
    tasks.push_back({prefix + std::to_string(i), "/p/" + std::to_string(i), "raw", batch_priority(i)});
  return tasks;
}

std::vector<std::string> ids(const PreviewScheduler& s) {
  std::vector<std::string> out;
  for (const auto& t : s.queued()) out.push_back(t.asset_id + "@" + std::to_string(t.priority));
  return out;
}

std::shared_ptr<PreviewScheduler> queue_only() { return *PreviewScheduler::start(0, nullptr); }

TEST(PreviewQueue, FreshBatchOrder) {
  auto s = queue_only();
  s->enqueue(batch(7), true);
  EXPECT_EQ(ids(*s), (std::vector<std::string>{"0@0", "2@1", "3@1", "4@1", "1@1", "6@2", "5@2"}));
}

TEST(PreviewQueue, BatchLevels) {
  std::vector<int> levels;
  for (std::size_t i = 0; i < 30; ++i) levels.push_back(batch_priority(i));
  std::vector<int> expected{0, 1, 1, 1, 1};
  expected.insert(expected.end(), 20, 2);
  expected.insert(expected.end(), 5, 4);
  EXPECT_EQ(levels, expected);
}

TEST(PreviewQueue, Prioritize) {
  struct Case {
    const char* name;
    std::string asset;
    std::int32_t priority;
    std::vector<std::string> expected;
  } cases[] = {
      // Batch of 7 then a P4 task "late": 0@0 2@1 3@1 4@1 1@1 6@2 5@2 late@4.
      {"0 puts a P4 task at the very front", "late", 0,
       {"late@0", "0@0", "2@1", "3@1", "4@1", "1@1", "6@2", "5@2"}},
      {"1 for a P4 task: after the P1 tasks", "late", 1,
       {"0@0", "2@1", "3@1", "4@1", "late@1", "1@1", "6@2", "5@2"}},
      {"3 for a P4 task: between P2 and P4", "late", 3,
       {"0@0", "2@1", "3@1", "4@1", "1@1", "6@2", "5@2", "late@3"}},
      {"1 for a P1 task: stays P1, re-inserted", "2", 1,
       {"0@0", "3@1", "4@1", "2@1", "1@1", "6@2", "5@2", "late@4"}},
      {"1 for the P0 task: stays P0", "0", 1, {"0@0", "2@1", "3@1", "4@1", "1@1", "6@2", "5@2", "late@4"}},
      {"-1 for a P2 task: not moved down", "6", -1,
       {"0@0", "2@1", "3@1", "4@1", "1@1", "6@2", "5@2", "late@4"}},
      {"7 for a P4 task: stays P4", "late", 7, {"0@0", "2@1", "3@1", "4@1", "1@1", "6@2", "5@2", "late@4"}},
      {"not queued: nothing changes", "nobody", 0, {"0@0", "2@1", "3@1", "4@1", "1@1", "6@2", "5@2", "late@4"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = queue_only();
    s->enqueue(batch(7), true);
    s->enqueue({{"late", "/p/late", "raw", 4}}, false);
    s->prioritize(c.asset, c.priority);
    EXPECT_EQ(ids(*s), c.expected);
  }
}

TEST(PreviewQueue, ResetEmptiesQueueAndCounters) {
  auto s = queue_only();
  s->enqueue(batch(3, "a"), true);
  s->enqueue(batch(2, "b"), false);
  SchedulerCounts seen;
  auto read = [&] { s->measure([](const SchedulerCounts& c) { return c.queued; }, [&](auto& c, auto, auto) { seen = c; }); };
  read();
  EXPECT_EQ(seen.queued, 5u);
  EXPECT_EQ(seen.total, 5u);
  s->enqueue(batch(1, "c"), true);
  read();
  EXPECT_EQ(seen.queued, 1u);
  EXPECT_EQ(seen.total, 1u);
  EXPECT_EQ(s->queued().front().asset_id, "c0");
}

TEST(PreviewQueue, WorkerCount) {
  EXPECT_EQ(worker_count_for(1), 2u);
  EXPECT_EQ(worker_count_for(6), 6u);
  EXPECT_EQ(worker_count_for(32), 8u);
  EXPECT_EQ(worker_count_for(0), 4u);
}

TEST(PreviewWorkers, ResetWhileTasksRunLetsThemFinishAndCount) {
  std::mutex m;
  std::condition_variable cv;
  int started = 0;
  bool release = false;
  std::vector<std::string> done;
  auto s = *PreviewScheduler::start(2, [&](const PreviewTask& t) {
    std::unique_lock lock(m);
    ++started;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
    done.push_back(t.asset_id);
  });
  s->enqueue(batch(5, "a"), true);
  {
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return started == 2; }));
  }
  s->enqueue({}, true);  // both workers are busy: the queue empties, counters restart
  SchedulerCounts c;
  auto read = [&] {
    s->measure([](const SchedulerCounts& x) { return x.queued + x.active; }, [&](auto& x, auto, auto) { c = x; });
  };
  read();
  EXPECT_EQ(c.queued, 0u);
  EXPECT_EQ(c.active, 2u);
  EXPECT_EQ(c.completed, 0u);
  EXPECT_EQ(c.total, 0u);
  {
    std::lock_guard lock(m);
    release = true;
  }
  cv.notify_all();
  for (int i = 0; i < 500 && (read(), c.completed < 2); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  s->stop();
  read();
  EXPECT_EQ(c.completed, 2u);
  EXPECT_EQ(c.active, 0u);
  EXPECT_EQ(done.size(), 2u);
}

TEST(PreviewWorkers, ThreadsAreNamed) {
  std::mutex m;
  std::vector<std::string> names;
  auto s = *PreviewScheduler::start(2, [&](const PreviewTask&) {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    std::lock_guard lock(m);
    names.push_back(name);
  });
  s->enqueue(batch(6), true);
  for (int i = 0; i < 500; ++i) {
    {
      std::lock_guard lock(m);
      if (names.size() == 6) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  s->stop();
  ASSERT_EQ(names.size(), 6u);
  for (const auto& n : names) EXPECT_TRUE(n == "loupe-preview-0" || n == "loupe-preview-1") << n;
}

}  // namespace
}  // namespace loupewise::preview
