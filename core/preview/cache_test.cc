// The preview cache's files and bookkeeping: concurrent writers, failed
// writes, and the size limit's eviction of the least recently shown.
#include "preview/cache.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "testing/fake_host_test_support.h"
#include "testing/temp_dir_test_support.h"
#include "testing/tmpfs_test_support.h"

namespace loupewise::preview {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A payload that tells whether it is whole: its length, then that many
// copies of one byte.
std::vector<std::uint8_t> payload(std::size_t length, std::uint8_t fill) {
  std::vector<std::uint8_t> bytes(length + 4, fill);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(length >> (8 * i));
  return bytes;
}

bool is_whole(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 5) return false;
  std::size_t length = 0;
  for (int i = 0; i < 4; ++i) length |= static_cast<std::size_t>(bytes[i]) << (8 * i);
  if (bytes.size() != length + 4) return false;
  return std::all_of(bytes.begin() + 4, bytes.end(), [&](std::uint8_t b) { return b == bytes[4]; });
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

class CacheTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(cache.initialize(host)); }
  fs::path previews() const { return tmp.path() / "loupewise" / "cache" / "previews"; }

  testing::TempDir tmp;
  testing::FakeHost host{tmp.path()};
  CacheRoot cache;
};

TEST_F(CacheTest, ConcurrentWritersLeaveEveryFileWholeAndEveryEntryRight) {
  constexpr int kWriters = 8, kRounds = 60, kAssets = 20;
  std::vector<std::thread> writers;
  std::atomic<int> handed_on{0};
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      for (int r = 0; r < kRounds; ++r) {
        const std::string id = "asset-" + std::to_string((w * 7 + r) % kAssets);
        // Sizes differ per writer, so a mix of two writes would show.
        auto bytes = payload(20'000 + 3'000 * w + r, static_cast<std::uint8_t>(w * kRounds + r));
        auto written = cache.write_preview(id, Bytes(bytes), [&](const std::string& path) {
          // The file named is in place and whole when the result is handed on.
          if (is_whole(read_bytes(path))) ++handed_on;
        });
        ASSERT_TRUE(written) << written.error();
      }
    });
  }
  for (auto& t : writers) t.join();

  EXPECT_EQ(handed_on, kWriters * kRounds);
  std::uint64_t on_disk = 0;
  for (const std::string& name : names_in(previews())) {
    ASSERT_TRUE(name.ends_with(".jpg")) << "left behind: " << name;
    const auto bytes = read_bytes(previews() / name);
    EXPECT_TRUE(is_whole(bytes)) << name;
    auto entry = cache.entry(name.substr(0, name.size() - 4));
    ASSERT_TRUE(entry) << name;
    EXPECT_EQ(entry->bytes, bytes.size()) << name;
    on_disk += bytes.size();
  }
  EXPECT_EQ(names_in(previews()).size(), static_cast<std::size_t>(kAssets));
  EXPECT_EQ(cache.preview_bytes(), on_disk);
}

TEST_F(CacheTest, StartReadsThePreviewsAndRemovesLeftoverTemporaryFiles) {
  auto bytes = payload(1000, 1);
  ASSERT_TRUE(cache.write_preview("kept", Bytes(bytes), nullptr));
  std::ofstream(previews() / ".torn.jpg.123-4.part") << "half";
  std::ofstream(tmp.path() / "loupewise" / "cache" / "exif" / ".torn.json.123-5.part") << "half";

  CacheRoot again;
  ASSERT_TRUE(again.initialize(host));
  EXPECT_EQ(names_in(previews()), std::vector<std::string>{"kept.jpg"});
  EXPECT_TRUE(names_in(tmp.path() / "loupewise" / "cache" / "exif").empty());
  ASSERT_TRUE(again.entry("kept"));
  EXPECT_EQ(again.preview_bytes(), bytes.size());
}

TEST_F(CacheTest, LimitEvictsTheLeastRecentlyShownPreviews) {
  const auto bytes = payload(996, 7);  // 1000 bytes each
  for (const char* id : {"a", "b", "c", "d"}) {
    ASSERT_TRUE(cache.write_preview(id, Bytes(bytes), nullptr));
    ASSERT_TRUE(cache.write_exif(id, "{}", nullptr));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  cache.mark_shown("a");  // written first, shown last
  cache.mark_shown("missing");
  EXPECT_TRUE(cache.evict_over_limit().empty());  // 10 GB by default

  cache.set_limit(2500);
  auto evicted = cache.evict_over_limit();
  ASSERT_EQ(evicted.size(), 2u);
  EXPECT_EQ(evicted[0].asset_id, "b");
  EXPECT_EQ(evicted[1].asset_id, "c");
  EXPECT_EQ(evicted[0].path, (previews() / "b.jpg").string());
  EXPECT_EQ(names_in(previews()), (std::vector<std::string>{"a.jpg", "d.jpg"}));
  EXPECT_FALSE(fs::exists(tmp.path() / "loupewise" / "cache" / "exif" / "b.json"));
  EXPECT_EQ(cache.preview_bytes(), 2000u);

  // A preview removed behind the cache's back no longer counts.
  fs::remove(previews() / "d.jpg");
  cache.set_limit(1500);
  EXPECT_TRUE(cache.evict_over_limit().empty());
  EXPECT_EQ(cache.preview_bytes(), 1000u);

  // The order is kept on the files: a restart evicts the same way.
  ASSERT_TRUE(cache.write_preview("e", Bytes(bytes), nullptr));
  cache.mark_shown("a");
  CacheRoot again;
  ASSERT_TRUE(again.initialize(host));
  again.set_limit(1500);
  evicted = again.evict_over_limit();
  ASSERT_EQ(evicted.size(), 1u);
  EXPECT_EQ(evicted[0].asset_id, "e");
}

TEST_F(CacheTest, CellPicturesCountTowardTheLimitAndGoInOrderOfUseWithThePreviews) {
  const fs::path cells = tmp.path() / "loupewise" / "cache" / "cells";
  const auto bytes = payload(996, 7);  // 1000 bytes each
  auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
  ASSERT_TRUE(cache.write_cell("old-240.jpg", Bytes(bytes)));
  pause();
  ASSERT_TRUE(cache.write_preview("a", Bytes(bytes), nullptr));
  pause();
  ASSERT_TRUE(cache.write_cell("new-240.jpg", Bytes(bytes)));
  pause();
  ASSERT_TRUE(cache.write_preview("b", Bytes(bytes), nullptr));
  EXPECT_EQ(cache.cell_bytes(), 2000u);
  EXPECT_EQ(cache.read_cell("old-240.jpg"), std::string(bytes.begin(), bytes.end()));  // used now: newest

  cache.set_limit(2500);
  auto evicted = cache.evict_over_limit();
  ASSERT_EQ(evicted.size(), 1u);
  EXPECT_EQ(evicted[0].asset_id, "a");
  EXPECT_EQ(names_in(cells), std::vector<std::string>{"old-240.jpg"});
  EXPECT_EQ(cache.preview_bytes() + cache.cell_bytes(), 2000u);

  // A cell written beyond the limit pushes out other cells, never previews.
  cache.set_limit(2000);
  ASSERT_TRUE(cache.write_cell("next-240.jpg", Bytes(bytes)));
  EXPECT_EQ(names_in(cells), std::vector<std::string>{"next-240.jpg"});
  EXPECT_EQ(names_in(previews()), std::vector<std::string>{"b.jpg"});

  // A cell removed behind the cache's back is read as missing and counts no more.
  fs::remove(cells / "next-240.jpg");
  EXPECT_FALSE(cache.read_cell("next-240.jpg"));
  EXPECT_EQ(cache.cell_bytes(), 0u);
}

TEST_F(CacheTest, AWriteThatFindsTheDiskFullLeavesNothingAndKeepsTheEarlierFile) {
  std::string why;
  auto disk = testing::Tmpfs::mount(previews(), 256 * 1024, why);
  if (!disk) GTEST_SKIP() << why;
  const auto small = payload(1000, 1);
  ASSERT_TRUE(cache.write_preview("x", Bytes(small), nullptr));
  const auto large = payload(1024 * 1024, 2);
  bool handed_on = false;
  auto written = cache.write_preview("x", Bytes(large), [&](const std::string&) { handed_on = true; });
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error(), "Cache write error: No space left on device");
  EXPECT_FALSE(handed_on);
  EXPECT_EQ(names_in(previews()), std::vector<std::string>{"x.jpg"});
  EXPECT_EQ(read_bytes(previews() / "x.jpg"), small);
  EXPECT_EQ(cache.entry("x")->bytes, small.size());
}

}  // namespace
}  // namespace loupewise::preview
