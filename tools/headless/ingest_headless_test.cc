// An ingest from a folder laid out like a card, through the real headless
// back end: the plan, the copy to a destination and a backup with its
// events, and a second ingest that finds everything ingested already.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "testing/headless_process_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

// Midday UTC, so the local date is 2026-03-01 in every time zone but the
// farthest ones.
constexpr std::int64_t kShot = 1772366400;

void write_card_file(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  struct timespec times[2] = {{kShot, 0}, {kShot, 0}};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int count_events(const std::vector<Json>& events, const std::string& name) {
  int n = 0;
  for (const auto& e : events) n += e["event"] == name;
  return n;
}

TEST(HeadlessIngest, ACardLikeFolderLandsVerifiedInBothPlacesOnce) {
  testing::TempDir tmp;
  const fs::path card = tmp.path() / "EOS_DIGITAL";
  write_card_file(card / "DCIM/100CANON/IMG_0001.CR2", std::string(300000, 'r'));
  write_card_file(card / "DCIM/100CANON/IMG_0001.JPG", "\xff\xd8" + std::string(90000, 'j'));
  write_card_file(card / "DCIM/100CANON/IMG_0001.xmp", "<x:xmpmeta/>");
  write_card_file(card / "DCIM/101CANON/IMG_0002.JPG", "\xff\xd8" + std::string(80000, 'k'));
  write_card_file(card / "DCIM/101CANON/MVI_0003.MP4", std::string(50000, 'v'));
  write_card_file(card / "MISC/INDEX.CTG", "index");
  const Json options{{"sources", {{{"path", card.string()}}}},
                     {"destination", (tmp.path() / "work").string()},
                     {"backup", (tmp.path() / "backup").string()},
                     {"jobName", "Smith"}};

  testing::HeadlessProcess app(LOUPEWISE_HEADLESS_BIN, tmp.path() / "app");
  Json plan = app.request("plan_ingest", {{"options", options}});
  ASSERT_TRUE(plan.contains("ok")) << plan;
  EXPECT_EQ(plan["ok"]["photos"], 2);
  EXPECT_EQ(plan["ok"]["files"], 4);
  EXPECT_EQ(plan["ok"]["videosLeftOut"], 1);
  EXPECT_EQ(plan["ok"]["sources"][0]["label"], "EOS_DIGITAL");
  ASSERT_EQ(plan["ok"]["destinations"].size(), 2u);
  EXPECT_EQ(plan["ok"]["destinations"][0]["neededBytes"], 2 * plan["ok"]["bytes"].get<std::uint64_t>());

  Json done = app.request("start_ingest", {{"options", options}});
  ASSERT_TRUE(done.contains("ok")) << done;
  EXPECT_EQ(done["ok"]["copied"], 4);
  EXPECT_EQ(done["ok"]["verified"], 8);
  EXPECT_EQ(done["ok"]["failed"], Json::array());
  EXPECT_EQ(done["ok"]["sources"][0]["state"], "completed");
  ASSERT_TRUE(app.wait_for("ingest://completed"));
  EXPECT_EQ(count_events(app.events, "ingest://started"), 1);
  EXPECT_EQ(count_events(app.events, "ingest://file"), 4);

  const fs::path day = "2026/2026-03-01 Smith";
  for (const fs::path root : {tmp.path() / "work", tmp.path() / "backup"}) {
    EXPECT_EQ(read(root / day / "IMG_0001.CR2"), read(card / "DCIM/100CANON/IMG_0001.CR2")) << root;
    EXPECT_EQ(read(root / day / "IMG_0001.JPG"), read(card / "DCIM/100CANON/IMG_0001.JPG")) << root;
    EXPECT_EQ(read(root / day / "IMG_0001.xmp"), "<x:xmpmeta/>") << root;
    EXPECT_EQ(read(root / day / "IMG_0002.JPG"), read(card / "DCIM/101CANON/IMG_0002.JPG")) << root;
    EXPECT_FALSE(fs::exists(root / day / "MVI_0003.MP4"));
    EXPECT_EQ(std::distance(fs::directory_iterator(root / day), fs::directory_iterator()), 4);
  }

  Json again = app.request("start_ingest", {{"options", options}});
  ASSERT_TRUE(again.contains("ok")) << again;
  EXPECT_EQ(again["ok"]["copied"], 0);
  EXPECT_EQ(again["ok"]["skipped"], 2);
  EXPECT_EQ(app.request("cancel_ingest", {{"ingestId", nullptr}})["ok"], nullptr);
  EXPECT_EQ(app.finish(), 0);
}

}  // namespace
}  // namespace loupewise
