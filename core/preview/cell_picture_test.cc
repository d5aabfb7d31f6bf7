// The grid's cell pictures on disk: made once per preview and size, upright
// and small, bounded with the previews, made anew for a changed preview or
// after clearing, and never kept for a preview that cannot be decoded.
#include "preview/cell_picture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "preview/picture_test_support.h"
#include "preview/pipeline_test_support.h"
#include "testing/fake_host_test_support.h"
#include "testing/temp_dir_test_support.h"
#include "testing/tmpfs_test_support.h"

namespace loupewise::preview {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::ranges::sort(names);
  return names;
}

void write(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A width × height JPEG, red in its top-left quarter, turned by `orientation`.
std::string corner_jpeg(int width, int height, int orientation = 1) {
  const std::string jpeg = jpeg_of(painted(width, height, [&](int x, int y) { return x < width / 2 && y < height / 2; }));
  return orientation == 1 ? jpeg : with_orientation(jpeg, orientation);
}

class CellPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(cache.initialize(host));
    fs::create_directories(previews);
  }
  fs::path preview(const std::string& name, const std::string& bytes) const {
    write(previews / name, bytes);
    return previews / name;
  }

  loupewise::testing::TempDir tmp;
  loupewise::testing::FakeHost host{tmp.path()};
  CacheRoot cache;
  CellPictures cells{cache};
  fs::path cells_folder = tmp.path() / "loupewise" / "cache" / "cells";
  fs::path previews = tmp.path() / "photos";
};

TEST(CellStepTest, RoundsUpToAStepWithinTheAllowedSides) {
  const std::pair<int, std::optional<int>> cases[] = {
      {31, std::nullopt}, {32, 160}, {160, 160}, {161, 240}, {240, 240},
      {700, 1024},        {1024, 1024}, {1025, std::nullopt}, {0, std::nullopt},
  };
  for (const auto& [side, step] : cases) EXPECT_EQ(cell_step_for(side), step) << side;
}

TEST_F(CellPictureTest, MadeOnceUprightAndWithinTheStep) {
  struct Case {
    const char* name;
    std::string jpeg;
    int step;
    int width, height;    // of the cell picture
    bool red_top_left;    // where the red corner lies once upright
  };
  const Case cases[] = {
      {"landscape", corner_jpeg(1200, 800), 240, 240, 160, true},
      {"portrait at a larger step", corner_jpeg(800, 1200), 480, 320, 480, true},
      // Stored 1200 × 800, turned a quarter clockwise: the red corner goes top right.
      {"orientation 6", corner_jpeg(1200, 800, 6), 240, 160, 240, false},
      {"smaller than the step, never enlarged", corner_jpeg(100, 80), 160, 100, 80, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = preview(std::string(c.name) + ".jpg", c.jpeg);
    const auto made_before = cells.made();
    auto first = cells.picture(path, c.step);
    ASSERT_TRUE(first) << first.error().message;
    const Picture picture = decoded(*first);
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    EXPECT_EQ(red_at(picture, 2, 2), c.red_top_left);
    EXPECT_EQ(red_at(picture, picture.width - 3, 2), !c.red_top_left);

    auto again = cells.picture(path, c.step);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *first);
    EXPECT_EQ(cells.made(), made_before + 1);
  }
  // One file per preview and step, nothing temporary left.
  const auto names = names_in(cells_folder);
  EXPECT_EQ(names.size(), std::size(cases));
  for (const auto& name : names) EXPECT_TRUE(name.ends_with(".jpg") && name.front() != '.') << name;
  EXPECT_GT(cache.cell_bytes(), 0u);
}

TEST_F(CellPictureTest, AChangedPreviewOrAnotherStepIsMadeAnew) {
  const fs::path path = preview("a.jpg", corner_jpeg(1200, 800));
  ASSERT_TRUE(cells.picture(path, 240));
  ASSERT_TRUE(cells.picture(path, 160));
  EXPECT_EQ(cells.made(), 2u);

  // Written again the way the cache writes previews: a new file renamed into place.
  write(previews / "b.jpg", corner_jpeg(800, 1200));
  fs::rename(previews / "b.jpg", path);
  auto changed = cells.picture(path, 240);
  ASSERT_TRUE(changed);
  EXPECT_EQ(cells.made(), 3u);
  EXPECT_EQ(decoded(*changed).height, 240);  // the new, portrait picture

  // Rewritten in place, same size: its modification time tells.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  write(path, corner_jpeg(800, 1200));
  ASSERT_TRUE(cells.picture(path, 240));
  EXPECT_EQ(cells.made(), 4u);
}

TEST_F(CellPictureTest, APreviewThatCannotBeReadAnswersAFailureAndKeepsNothing) {
  const std::string whole = corner_jpeg(1200, 800);
  struct Case {
    const char* name;
    fs::path path;
    CellFailure::Kind kind;
  };
  fs::create_directories(previews / "folder.jpg");
  const Case cases[] = {
      {"not a JPEG", preview("notes.jpg", "not a picture at all"), CellFailure::Kind::unreadable},
      {"empty", preview("empty.jpg", ""), CellFailure::Kind::unreadable},
      {"cut before its frame", preview("cut.jpg", whole.substr(0, 40)), CellFailure::Kind::unreadable},
      {"missing", previews / "gone.jpg", CellFailure::Kind::missing},
      {"a folder", previews / "folder.jpg", CellFailure::Kind::missing},
  };
  for (const Case& c : cases) {
    auto got = cells.picture(c.path, 240);
    ASSERT_FALSE(got) << c.name;
    EXPECT_EQ(got.error().kind, c.kind) << c.name;
  }
  EXPECT_TRUE(names_in(cells_folder).empty());
  EXPECT_EQ(cache.cell_bytes(), 0u);
}

TEST_F(CellPictureTest, ConcurrentRequestsForOnePictureMakeItOnce) {
  const fs::path path = preview("a.jpg", corner_jpeg(3000, 2000));
  std::vector<std::thread> askers;
  std::vector<std::string> answers(8);
  for (std::size_t i = 0; i < answers.size(); ++i)
    askers.emplace_back([&, i] { answers[i] = cells.picture(path, 320).value_or(""); });
  for (auto& asker : askers) asker.join();
  EXPECT_EQ(cells.made(), 1u);
  for (const auto& answer : answers) EXPECT_EQ(answer, answers[0]);
  EXPECT_FALSE(answers[0].empty());
  EXPECT_EQ(names_in(cells_folder).size(), 1u);
}

TEST_F(CellPictureTest, CellsStayWithinTheLimitLeastRecentlyUsedGoingFirst) {
  std::vector<fs::path> paths;
  for (int i = 0; i < 4; ++i) paths.push_back(preview("p" + std::to_string(i) + ".jpg", corner_jpeg(600 + i, 400)));
  auto first = cells.picture(paths[0], 240);
  ASSERT_TRUE(first);
  // Room for about two and a half cells.
  cache.set_limit(first->size() * 5 / 2);
  for (int i = 1; i < 4; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(cells.picture(paths[i], 240));
    if (i == 2) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      ASSERT_TRUE(cells.picture(paths[1], 240));  // used again: 1 is now newer than 2
    }
  }
  EXPECT_LE(cache.cell_bytes(), first->size() * 5 / 2);
  EXPECT_EQ(names_in(cells_folder).size(), 2u);
  // 0 and 2 went; 1 and 3 are read, not made.
  const auto made = cells.made();
  ASSERT_TRUE(cells.picture(paths[1], 240));
  ASSERT_TRUE(cells.picture(paths[3], 240));
  EXPECT_EQ(cells.made(), made);
  ASSERT_TRUE(cells.picture(paths[0], 240));
  EXPECT_EQ(cells.made(), made + 1);
}

TEST_F(CellPictureTest, APictureThatCannotBeKeptIsStillAnswered) {
  std::string why;
  auto disk = loupewise::testing::Tmpfs::mount(cells_folder, 64 * 1024, why);
  if (!disk) GTEST_SKIP() << why;
  disk->fill();
  const fs::path path = preview("a.jpg", corner_jpeg(1200, 800));
  auto got = cells.picture(path, 240);
  ASSERT_TRUE(got) << got.error().message;
  EXPECT_EQ(decoded(*got).width, 240);
  EXPECT_EQ(names_in(cells_folder), std::vector<std::string>{"filler"});
  EXPECT_EQ(cache.cell_bytes(), 0u);
}

// Through a running core: "Clear cache" empties the cells folder, and the
// next request makes the picture again.
TEST(CellPicturesInTheCore, ClearingTheCacheRemovesCellsThatAreThenMadeAgain) {
  testing_support::CoreFixture f;
  ASSERT_TRUE(f.core_->engine);
  CellPictures& cells = f.core_->engine->cells;
  fs::create_directories(f.photos());
  const fs::path photo = f.photos() / "a.jpg";
  write(photo, corner_jpeg(1200, 800));
  ASSERT_TRUE(cells.picture(photo, 240));
  ASSERT_EQ(names_in(f.cache() / "cells").size(), 1u);

  auto size = f.invoke("get_preview_cache_size");
  ASSERT_TRUE(size.ok);
  EXPECT_EQ(size.value.get<std::uint64_t>(), f.core_->engine->cache.cell_bytes());
  auto cleared = f.invoke("clear_preview_cache");
  ASSERT_TRUE(cleared.ok) << cleared.value;
  EXPECT_EQ(cleared.value, 1);
  EXPECT_TRUE(names_in(f.cache() / "cells").empty());

  ASSERT_TRUE(cells.picture(photo, 240));
  EXPECT_EQ(cells.made(), 2u);
  EXPECT_EQ(names_in(f.cache() / "cells").size(), 1u);
}

}  // namespace
}  // namespace loupewise::preview
