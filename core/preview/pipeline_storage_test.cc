// The pipeline against the limits of its disk: the pause while the data
// disk is short of room, ratings stored on a full disk, the cache's size
// limit, and photos that vanish under the workers.
#include <gtest/gtest.h>

#include <thread>

#include "catalog/db_state.h"
#include "preview/camera_files_test_support.h"
#include "preview/engine.h"
#include "preview/pipeline_test_support.h"
#include "testing/tmpfs_test_support.h"

namespace loupewise::preview {
namespace {

namespace fs = std::filesystem;
using namespace fixtures;
using testing_support::CoreFixture;

Buffer raw_with_preview(std::uint8_t seed) {
  return concat({Buffer{'I', 'I', 'U', 0, 8, 0, 0, 0}, jpeg({.entropy_bytes = 15000, .seed = seed}), sensor_data(20000)});
}

std::string rating_of(CoreFixture& f, const std::string& id) {
  auto guard = f.core_->db->lock();
  sql::Statement q(guard.get(), "SELECT rating_tag FROM photo_assets WHERE id = ?1");
  q.bind(1, std::string_view(id));
  return q.step().value_or(false) ? q.text(0) : "";
}

TEST(PreviewStorage, AFullDataDiskPausesPreviewsOnceAndRatingsAreStillStored) {
  testing::TempDir outer;
  std::string why;
  auto disk = testing::Tmpfs::mount(outer.path() / "app", 64 * 1024 * 1024, why);
  if (!disk) GTEST_SKIP() << why;
  CoreFixture f(disk->path());
  write_file(f.photos() / "P1.RW2", raw_with_preview(1));
  f.add_folder("folder");
  f.add_asset("folder", "raw", f.photos() / "P1.RW2", "raw");
  const fs::path reserve = disk->path() / "loupewise" / "room.reserve";
  ASSERT_TRUE(fs::exists(reserve));

  // 64 MB is below the 200 MB reserve: the workers wait from the start.
  f.invoke("start_preview_processing", {{"folderId", "folder"}});
  ASSERT_TRUE(f.wait_for("pipeline://paused"));
  const Json paused = f.events("pipeline://paused")[0];
  EXPECT_EQ(paused["reserve_bytes"], 200'000'000u);
  EXPECT_LT(paused["free_bytes"].get<std::uint64_t>(), 64u * 1024 * 1024);
  EXPECT_EQ(paused["folder"], (disk->path() / "loupewise").string());
  EXPECT_TRUE(f.logged("Preview pipeline paused: "));

  // Another program fills the disk to the last byte.
  disk->fill();
  auto batch = f.invoke("set_asset_ratings_batch", {{"ratings", Json::array({Json::array({"raw", "keep"})})}});
  ASSERT_TRUE(batch.ok) << batch.value;
  EXPECT_EQ(rating_of(f, "raw"), "keep");
  EXPECT_FALSE(fs::exists(reserve));
  EXPECT_TRUE(f.logged("reserved room was given up"));
  auto single = f.invoke("set_asset_rating", {{"assetId", "raw"}, {"ratingTag", "reject"}});
  ASSERT_TRUE(single.ok) << single.value;
  EXPECT_EQ(rating_of(f, "raw"), "reject");

  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(f.events("pipeline://paused").size(), 1u);
  EXPECT_TRUE(f.events("preview://ready").empty());
  EXPECT_EQ(f.asset("raw").status, "pending");
  EXPECT_TRUE(fs::is_empty(disk->path() / "loupewise" / "cache" / "previews"));
}

TEST(PreviewStorage, WorkResumesWhenRoomReturnsAndTheReserveIsKeptAgain) {
  CoreFixture f;
  std::atomic<std::uint64_t> available{100'000'000};
  f.core_->engine->space_gate->set_measure(
      [&] { return std::optional<DiskSpace>(DiskSpace{available.load(), 1'000'000'000}); });
  write_file(f.photos() / "P1.RW2", raw_with_preview(1));
  f.add_folder("folder");
  f.add_asset("folder", "raw", f.photos() / "P1.RW2", "raw");
  const fs::path reserve = f.tmp_.path() / "app" / "loupewise" / "room.reserve";
  fs::remove(reserve);

  f.invoke("start_preview_processing", {{"folderId", "folder"}});
  ASSERT_TRUE(f.wait_for("pipeline://paused"));
  EXPECT_EQ(f.asset("raw").status, "pending");
  available = 500'000'000;
  ASSERT_TRUE(f.wait_for("pipeline://resumed"));
  ASSERT_TRUE(f.wait_for("preview://ready"));
  EXPECT_EQ(f.asset("raw").status, "ready");
  EXPECT_TRUE(fs::exists(reserve));
  EXPECT_TRUE(f.logged("Preview pipeline resumed: 500 MB free"));
}

TEST(PreviewStorage, PreviewsBeyondTheLimitGoBackToPendingLeastRecentlyShownFirst) {
  CoreFixture f;
  f.add_folder("folder");
  for (int i = 1; i <= 3; ++i) {
    const std::string id = "raw" + std::to_string(i);
    write_file(f.photos() / (id + ".RW2"), raw_with_preview(static_cast<std::uint8_t>(i)));
    f.add_asset("folder", id, f.photos() / (id + ".RW2"), "raw");
  }
  f.invoke("start_preview_processing", {{"folderId", "folder"}});
  ASSERT_TRUE(f.wait_for("preview://ready", 3));
  ASSERT_TRUE(f.wait_for("pipeline://completed"));
  f.invoke("prioritize_preview", {{"assetId", "raw1"}, {"priority", 1}});
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  f.invoke("prioritize_preview", {{"assetId", "raw3"}, {"priority", 1}});

  const std::uint64_t one = fs::file_size(f.cache() / "previews" / "raw1.jpg");
  f.core_->engine->apply_cache_limit(2 * one + one / 2);
  ASSERT_TRUE(f.invoke("flush_preview_results").ok);
  EXPECT_EQ(f.asset("raw2").status, "pending");
  EXPECT_EQ(f.asset("raw2").error, "evicted");
  EXPECT_FALSE(f.asset("raw2").preview);
  EXPECT_FALSE(fs::exists(f.cache() / "previews" / "raw2.jpg"));
  EXPECT_EQ(f.asset("raw1").status, "ready");
  EXPECT_EQ(f.asset("raw3").status, "ready");
  ASSERT_EQ(f.events("preview://evicted").size(), 1u);
  EXPECT_EQ(f.events("preview://evicted")[0]["asset_ids"], Json::array({"raw2"}));

  // A start of processing leaves the evicted one alone: a folder larger
  // than the cache is not extracted again at every opening.
  f.invoke("start_preview_processing", {{"folderId", "folder"}});
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(f.events("preview://ready").size(), 3u);
  // Asked for by the page, it is made again.
  f.core_->engine->apply_cache_limit(10'000'000'000);
  f.invoke("prioritize_preview", {{"assetId", "raw2"}, {"priority", 1}});
  ASSERT_TRUE(f.wait_for("preview://ready", 4));
  EXPECT_EQ(f.events("preview://ready")[3]["asset_id"], "raw2");
  EXPECT_EQ(f.asset("raw2").status, "ready");
  EXPECT_TRUE(fs::exists(f.cache() / "previews" / "raw2.jpg"));
}

TEST(PreviewStorage, PhotosDeletedOrUnreadableUnderThePipelineEndAsFailures) {
  CoreFixture f;
  f.add_folder("folder");
  f.add_asset("folder", "gone-jpg", f.photos() / "gone.jpg", "jpeg");
  f.add_asset("folder", "gone-raw", f.photos() / "gone.RW2", "raw");
  fs::create_directories(f.photos() / "a-folder.jpg");
  f.add_asset("folder", "not-a-file", f.photos() / "a-folder.jpg", "jpeg");
  f.invoke("start_preview_processing", {{"folderId", "folder"}});
  ASSERT_TRUE(f.wait_for("preview://failed", 2));
  ASSERT_TRUE(f.wait_for("pipeline://completed"));
  EXPECT_EQ(f.asset("gone-jpg").status, "error");
  EXPECT_EQ(f.asset("gone-jpg").error, "File not found: " + (f.photos() / "gone.jpg").string());
  EXPECT_EQ(f.asset("gone-raw").status, "error");
  EXPECT_TRUE(f.events("preview://ready").size() <= 1u);
}

}  // namespace
}  // namespace loupewise::preview
