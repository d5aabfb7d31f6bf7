// Ingests from folders laid out like cards, through the commands and
// through the run with its hooks, on a real catalogue.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <thread>

#include "catalog/db_state.h"
#include "ingest/ingest_plan.h"
#include "ingest/ingest_run.h"
#include "preview/camera_files_test_support.h"
#include "workflows/workflow_test_support.h"

namespace loupewise::ingest {
namespace {

namespace fs = std::filesystem;
namespace fx = preview::fixtures;

// A TIFF stream like a CR2's start: Make, Model and DateTimeOriginal
// ("YYYY:MM:DD HH:MM:SS"), then `padding` bytes of sensor data.
std::string camera_tiff(const std::string& model, const std::string& when, std::size_t padding) {
  fx::Buffer tiff = fx::tiff({{{fx::ascii(0x010F, "Canon"), fx::ascii(0x0110, model), {0x8769, 4, 1, {}, 1}}},
                              {{fx::ascii(0x9003, when)}}});
  fx::Buffer all = fx::concat({tiff, fx::sensor_data(padding)});
  return {all.begin(), all.end()};
}

// A JPEG whose APP1 holds the same record.
std::string camera_jpeg(const std::string& model, const std::string& when) {
  fx::Buffer tiff = fx::tiff({{{fx::ascii(0x010F, "Canon"), fx::ascii(0x0110, model), {0x8769, 4, 1, {}, 1}}},
                              {{fx::ascii(0x9003, when)}}});
  fx::Buffer app1 = fx::concat({{'E', 'x', 'i', 'f', 0, 0}, tiff});
  fx::Buffer jpeg = fx::jpeg({.entropy_bytes = 5000, .app1 = app1});
  return {jpeg.begin(), jpeg.end()};
}

class Ingest : public testing::WorkflowTest {
 protected:
  // DCIM/100CANON: a RAW+JPEG pair with a sidecar, and a RAW; DCIM/101CANON:
  // a JPEG and a video; MISC: a camera index file.
  fs::path make_card(const std::string& name, const std::string& model = "Canon EOS R5") {
    fs::path card = dir(name);
    write_file(card / "DCIM/100CANON/IMG_0001.CR2", camera_tiff(model, "2026:03:01 09:05:07", 30000));
    write_file(card / "DCIM/100CANON/IMG_0001.JPG", camera_jpeg(model, "2026:03:01 09:05:07"));
    write_file(card / "DCIM/100CANON/IMG_0001.xmp", "<x:xmpmeta/>");
    write_file(card / "DCIM/100CANON/IMG_0002.CR2", camera_tiff(model, "2026:03:01 09:06:00", 20000));
    write_file(card / "DCIM/101CANON/IMG_0003.JPG", camera_jpeg(model, "2026:03:02 18:00:00"));
    write_file(card / "DCIM/101CANON/MVI_0004.MP4", std::string(4000, 'v'));
    write_file(card / "MISC/INDEX.CTG", "idx");
    return card;
  }

  Json options(const std::vector<fs::path>& cards, const Json& more = Json::object()) {
    Json sources = Json::array();
    for (const auto& c : cards) sources.push_back({{"path", c.string()}, {"label", "EOS_DIGITAL"}});
    Json o{{"sources", sources}, {"destination", (tmp_.path() / "work").string()}, {"jobName", "Wedding"}};
    for (auto& [k, v] : more.items()) o[k] = v;
    return o;
  }

  IngestOptions parsed(const Json& o) {
    auto parsed = options_from_json(o);
    EXPECT_TRUE(parsed) << parsed.error();
    return *parsed;
  }

  // Every file below `root` (relative path → bytes), hidden ones included.
  static std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> out;
    if (!fs::exists(root)) return out;
    for (const auto& e : fs::recursive_directory_iterator(root))
      if (e.is_regular_file()) out[fs::relative(e.path(), root).string()] = read_file(e.path());
    return out;
  }

  fs::path day(const std::string& date) { return tmp_.path() / "work" / "2026" / (date + " Wedding"); }
};

TEST_F(Ingest, PlanCountsNamesAndRefusals) {
  fs::path card = make_card("card");
  Outcome plan = invoke("plan_ingest", {{"options", options({card})}});
  ASSERT_TRUE(plan.ok) << plan.value;
  EXPECT_EQ(plan.value["photos"], 3);
  EXPECT_EQ(plan.value["files"], 5);
  EXPECT_EQ(plan.value["videosLeftOut"], 1);
  EXPECT_EQ(plan.value["fits"], true);
  ASSERT_EQ(plan.value["preview"].size(), 3u);
  EXPECT_EQ(plan.value["preview"][0]["destination"], (day("2026-03-01") / "IMG_0001.CR2").string());
  EXPECT_EQ(plan.value["preview"][2]["destination"], (day("2026-03-02") / "IMG_0003.JPG").string());
  EXPECT_TRUE(tree(tmp_.path() / "work").empty());  // a plan writes nothing

  Json inside = options({card});
  inside["destination"] = (card / "DCIM" / "copy").string();
  Outcome refused = invoke("plan_ingest", {{"options", inside}});
  ASSERT_FALSE(refused.ok);
  EXPECT_NE(refused.value.get<std::string>().find("lies inside the source"), std::string::npos);
  EXPECT_FALSE(invoke("start_ingest", {{"options", inside}}).ok);

  Outcome same = invoke("plan_ingest", {{"options", options({card}, {{"backup", (tmp_.path() / "work" / "b").string()}})}});
  ASSERT_FALSE(same.ok);
  EXPECT_NE(same.value.get<std::string>().find("must be another folder than the destination"), std::string::npos);

  Outcome bad = invoke("plan_ingest", {{"options", options({card}, {{"folderTemplate", "{YYYY}:{MM}"}})}});
  ASSERT_FALSE(bad.ok);
  EXPECT_NE(bad.value.get<std::string>().find("character some drives refuse: ':'"), std::string::npos);
}

TEST_F(Ingest, CopiesPairsAndSidecarsTogetherToBothDestinationsAndSkipsThemNextTime) {
  fs::path card = make_card("card");
  const auto card_before = tree(card);
  Json o = options({card}, {{"backup", (tmp_.path() / "backup").string()},
                            {"backupFolderTemplate", "{card}/{YYYYMMDD}"},
                            {"fileTemplate", "{YYYYMMDD}_{seq}"},
                            {"sequenceStart", 41},
                            {"includeVideos", true}});
  Outcome done = invoke("start_ingest", {{"options", o}});
  ASSERT_TRUE(done.ok) << done.value;
  EXPECT_EQ(done.value["copied"], 6);
  EXPECT_EQ(done.value["verified"], 12);
  EXPECT_EQ(done.value["failed"].size(), 0u);
  EXPECT_EQ(done.value["sources"][0]["state"], "completed");

  // Numbered in capture order; the pair and its sidecar share the new stem.
  const std::map<std::string, std::string> expected{
      {"2026/2026-03-01 Wedding/20260301_0041.CR2", read_file(card / "DCIM/100CANON/IMG_0001.CR2")},
      {"2026/2026-03-01 Wedding/20260301_0041.JPG", read_file(card / "DCIM/100CANON/IMG_0001.JPG")},
      {"2026/2026-03-01 Wedding/20260301_0041.xmp", read_file(card / "DCIM/100CANON/IMG_0001.xmp")},
      {"2026/2026-03-01 Wedding/20260301_0042.CR2", read_file(card / "DCIM/100CANON/IMG_0002.CR2")},
      {"2026/2026-03-02 Wedding/20260302_0043.JPG", read_file(card / "DCIM/101CANON/IMG_0003.JPG")},
  };
  auto work = tree(tmp_.path() / "work");
  ASSERT_EQ(work.size(), 6u);  // and the video, dated by its file time
  for (const auto& [rel, bytes] : expected) EXPECT_EQ(work[rel], bytes) << rel;
  auto backup = tree(tmp_.path() / "backup");
  EXPECT_EQ(backup["EOS_DIGITAL/20260301/20260301_0041.CR2"], expected.begin()->second);
  EXPECT_EQ(backup.size(), 6u);
  struct stat a {}, b {};
  ::stat((card / "DCIM/100CANON/IMG_0002.CR2").c_str(), &a);
  ::stat((day("2026-03-01") / "20260301_0042.CR2").c_str(), &b);
  EXPECT_EQ(a.st_mtim.tv_sec, b.st_mtim.tv_sec);
  EXPECT_EQ(tree(card), card_before);  // the card is only read

  Outcome again = invoke("start_ingest", {{"options", o}});
  ASSERT_TRUE(again.ok) << again.value;
  EXPECT_EQ(again.value["copied"], 0);
  EXPECT_EQ(again.value["skipped"], 4);
  EXPECT_EQ(tree(tmp_.path() / "work").size(), 6u);

  // Without the skip record the same photos come again, beside the first
  // copies and never over them.
  o["skipIngested"] = false;
  o["includeVideos"] = false;
  Outcome copy = invoke("start_ingest", {{"options", o}});
  ASSERT_TRUE(copy.ok) << copy.value;
  EXPECT_EQ(copy.value["copied"], 5);
  work = tree(tmp_.path() / "work");
  EXPECT_EQ(work["2026/2026-03-01 Wedding/20260301_0041-2.JPG"], expected.at("2026/2026-03-01 Wedding/20260301_0041.JPG"));
  for (const auto& [rel, bytes] : expected) EXPECT_EQ(work[rel], bytes) << rel;
}

TEST_F(Ingest, AFileOnBothSlotsIsCopiedOnceAndSameNamesFromTwoCamerasBothLand) {
  fs::path slot1 = make_card("slot1");
  fs::path slot2 = make_card("slot2");
  Outcome dual = invoke("start_ingest", {{"options", options({slot1, slot2})}});
  ASSERT_TRUE(dual.ok) << dual.value;
  EXPECT_EQ(dual.value["duplicates"], 3);
  EXPECT_EQ(dual.value["copied"], 5);

  // Another body, same names and times: other sizes, so not the same files.
  fs::path other = make_card("other", "Canon EOS R6 Mark II");
  Json o = options({other});
  o["sources"][0]["label"] = "SECOND";
  Outcome second = invoke("start_ingest", {{"options", o}});
  ASSERT_TRUE(second.ok) << second.value;
  EXPECT_EQ(second.value["copied"], 5);
  EXPECT_EQ(read_file(day("2026-03-01") / "IMG_0001-2.CR2"), read_file(other / "DCIM/100CANON/IMG_0001.CR2"));
  EXPECT_EQ(read_file(day("2026-03-01") / "IMG_0001-2.xmp"), read_file(other / "DCIM/100CANON/IMG_0001.xmp"));
  EXPECT_EQ(read_file(day("2026-03-01") / "IMG_0001.CR2"), read_file(slot1 / "DCIM/100CANON/IMG_0001.CR2"));
}

TEST_F(Ingest, MissingCaptureTimesFallBackToTheFileTime) {
  fs::path card = dir("plain");
  write_file(card / "DCIM/100NIKON/DSC_0001.NEF", std::string(100, 'n'));  // no TIFF header at all
  struct timespec times[2] = {{0, UTIME_OMIT}, {1767225600 + 12 * 3600, 0}};  // 2026-01-01 12:00 UTC
  ::utimensat(AT_FDCWD, (card / "DCIM/100NIKON/DSC_0001.NEF").c_str(), times, 0);
  Outcome plan = invoke("plan_ingest", {{"options", options({card}, {{"folderTemplate", "{YYYY}-{MM}"}})}});
  ASSERT_TRUE(plan.ok) << plan.value;
  EXPECT_EQ(plan.value["preview"][0]["destination"], (tmp_.path() / "work" / "2026-01" / "DSC_0001.NEF").string());
}

TEST_F(Ingest, NamesOverTheLimitAreReportedPerPhotoAndTheRestGoes) {
  fs::path card = make_card("card");
  Outcome plan = invoke("plan_ingest", {{"options", options({card}, {{"jobName", std::string(250, 'j')},
                                                                      {"folderTemplate", "{YYYY}"},
                                                                      {"fileTemplate", "{job}{number}"}})}});
  ASSERT_TRUE(plan.ok) << plan.value;
  // 250 + 4 digits + ".CR2" is over 255 bytes; ".JPG" too.
  EXPECT_EQ(plan.value["photos"], 0);
  ASSERT_EQ(plan.value["problems"].size(), 3u);
  EXPECT_NE(plan.value["problems"][0]["reason"].get<std::string>().find("longer than 255 bytes"), std::string::npos);
}

TEST_F(Ingest, CancelKeepsWhatLandedAndTheNextIngestGoesOn) {
  fs::path card = make_card("card");
  IngestOptions o = parsed(options({card}));
  auto plan = make_plan(o, *core_.db);
  ASSERT_TRUE(plan) << plan.error();
  std::atomic<bool> cancel{false};
  RunControl control;
  control.cancel = &cancel;
  control.after_photo = [&](const PlannedPhoto&) { cancel = true; };
  IngestSummary summary = run_plan(*plan, o, *core_.db, *host_, "test", control);
  EXPECT_TRUE(summary.cancelled);
  EXPECT_EQ(summary.copied, 3);  // the pair and its sidecar
  EXPECT_EQ(summary.sources[0].state, SourceState::Cancelled);
  auto work = tree(tmp_.path() / "work");
  EXPECT_EQ(work.size(), 3u);
  for (const auto& [rel, bytes] : work) EXPECT_EQ(rel.find(".loupewise-copy-"), std::string::npos) << rel;

  Outcome rest = invoke("start_ingest", {{"options", options({card})}});
  ASSERT_TRUE(rest.ok) << rest.value;
  EXPECT_EQ(rest.value["skipped"], 1);
  EXPECT_EQ(rest.value["copied"], 2);
  EXPECT_EQ(tree(tmp_.path() / "work").size(), 5u);
}

TEST_F(Ingest, CancelIngestStopsARunningIngestByItsId) {
  fs::path card = dir("card");
  for (int i = 10; i < 30; ++i)
    write_file(card / "DCIM/100CANON" / ("IMG_00" + std::to_string(i) + ".CR2"),
               camera_tiff("Canon EOS R5", "2026:03:01 09:" + std::to_string(i) + ":00", 4 << 20));
  std::thread cancel([&] {
    for (int tries = 0; tries < 20000; ++tries) {
      for (const auto& e : host_->events())
        if (e.name == "ingest://started") {
          EXPECT_TRUE(invoke("cancel_ingest", {{"ingestId", "another"}}).ok);
          EXPECT_TRUE(invoke("cancel_ingest", {{"ingestId", e.payload["ingest_id"]}}).ok);
          return;
        }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  Outcome done = invoke("start_ingest", {{"options", options({card})}});
  cancel.join();
  ASSERT_TRUE(done.ok) << done.value;
  EXPECT_EQ(done.value["cancelled"], true);
  EXPECT_LT(done.value["copied"].get<int>(), 20);
  EXPECT_EQ(done.value["sources"][0]["state"], "cancelled");
  EXPECT_EQ(static_cast<int>(tree(tmp_.path() / "work").size()), done.value["copied"].get<int>());
}

TEST_F(Ingest, ACardPulledOutStopsItsSourceAndResumesWhereItStopped) {
  fs::path card = dir("card");
  write_file(card / "DCIM/100CANON/IMG_0001.CR2", camera_tiff("Canon EOS R5", "2026:03:01 09:05:07", 9000));
  write_file(card / "DCIM/100CANON/IMG_0002.CR2", camera_tiff("Canon EOS R5", "2026:03:01 09:06:00", 9000));
  write_file(card / "DCIM/100CANON/IMG_0002.JPG", camera_jpeg("Canon EOS R5", "2026:03:01 09:06:00"));
  write_file(card / "DCIM/100CANON/IMG_0003.CR2", camera_tiff("Canon EOS R5", "2026:03:01 09:07:00", 9000));
  const Json o = options({card}, {{"fileTemplate", "{seq}"}});
  IngestOptions parsed_options = parsed(o);
  auto plan = make_plan(parsed_options, *core_.db);
  ASSERT_TRUE(plan) << plan.error();
  fs::path away = tmp_.path() / "pulled";
  RunControl control;
  // Pulled out while the RAW of the pair is being read: it lands (its file
  // was open), the JPEG of the pair cannot be opened any more.
  control.tamper = [&](const fs::path& source, std::size_t, int, std::span<char>) {
    if (source.filename() == "IMG_0002.CR2" && fs::exists(card)) fs::rename(card, away);
  };
  IngestSummary summary = run_plan(*plan, parsed_options, *core_.db, *host_, "test", control);
  ASSERT_EQ(summary.sources[0].state, SourceState::Stopped);
  EXPECT_NE(summary.sources[0].message.find("was removed or cannot be read"), std::string::npos);
  EXPECT_NE(summary.sources[0].message.find("2 of 4 files were copied. Ingest it again"), std::string::npos);
  EXPECT_TRUE(summary.failed.empty());
  EXPECT_EQ(summary.copied, 2);

  fs::rename(away, card);
  Outcome rest = invoke("start_ingest", {{"options", o}});
  ASSERT_TRUE(rest.ok) << rest.value;
  EXPECT_EQ(rest.value["skipped"], 1);
  EXPECT_EQ(rest.value["copied"], 2);
  // The pair keeps the number its RAW got, though the resumed ingest
  // numbers from the start again.
  const std::map<std::string, std::string> expected{
      {"0001.CR2", "IMG_0001.CR2"}, {"0002.CR2", "IMG_0002.CR2"}, {"0002.JPG", "IMG_0002.JPG"}, {"0003.CR2", "IMG_0003.CR2"}};
  auto work = tree(day("2026-03-01"));
  std::vector<std::string> names;
  for (const auto& [name, bytes] : work) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"0001.CR2", "0002.CR2", "0002.JPG", "0003.CR2"}));
  for (const auto& [name, original] : expected)
    EXPECT_TRUE(work[name] == read_file(card / "DCIM/100CANON" / original)) << name;
}

// A destination on a small file system of its own (root only): the photos
// written whole land, the first that does not fit stops the ingest with
// the reason, and nothing partial stays.
TEST_F(Ingest, AFullDestinationStopsTheIngestAndLeavesNoPartialCopy) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a small tmpfs as the destination";
  fs::path card = dir("card");
  for (int i = 1; i <= 4; ++i)
    write_file(card / "DCIM/100CANON" / ("IMG_000" + std::to_string(i) + ".CR2"),
               camera_tiff("Canon EOS R5", "2026:03:01 09:0" + std::to_string(i) + ":00", 300000));
  fs::path small = dir("small");
  ASSERT_EQ(std::system(("mount -t tmpfs -o size=800k tmpfs '" + small.string() + "'").c_str()), 0);
  struct Unmount {
    fs::path at;
    ~Unmount() { (void)std::system(("umount '" + at.string() + "'").c_str()); }
  } unmount{small};
  IngestOptions o = parsed(options({card}, {{"destination", small.string()}, {"folderTemplate", "{YYYY}"}}));
  auto plan = make_plan(o, *core_.db);
  ASSERT_TRUE(plan) << plan.error();
  ASSERT_FALSE(plan->fits());
  EXPECT_NE(space_refusal(*plan)->find("Not enough free space on " + small.string()), std::string::npos);
  // Run anyway, as if the space had gone while it ran.
  IngestSummary summary = run_plan(*plan, o, *core_.db, *host_, "test", {});
  EXPECT_EQ(summary.copied, 2);
  ASSERT_EQ(summary.failed.size(), 1u);
  EXPECT_NE(summary.failed[0].reason.find("The destination is full"), std::string::npos);
  EXPECT_EQ(summary.sources[0].state, SourceState::Stopped);
  auto landed = tree(small);
  EXPECT_EQ(landed.size(), 2u);
  for (const auto& [rel, bytes] : landed) EXPECT_EQ(rel.find(".loupewise-copy-"), std::string::npos) << rel;
}

TEST_F(Ingest, ProgressAndLandedFilesAreReportedPerSource) {
  fs::path card = make_card("card");
  Outcome done = invoke("start_ingest", {{"options", options({card})}});
  ASSERT_TRUE(done.ok) << done.value;
  int files = 0;
  Json last_progress;
  std::vector<std::string> names;
  for (const auto& e : host_->events()) {
    if (e.name == "ingest://file") ++files;
    if (e.name == "ingest://progress") last_progress = e.payload;
    names.push_back(e.name);
  }
  EXPECT_EQ(files, 5);
  EXPECT_EQ(names.front(), "ingest://started");
  EXPECT_EQ(names.back(), "ingest://completed");
  EXPECT_EQ(last_progress["files_done"], 5);
  EXPECT_EQ(last_progress["files_total"], 5);
  EXPECT_EQ(last_progress["bytes_done"], last_progress["bytes_total"]);
  EXPECT_EQ(last_progress["label"], "EOS_DIGITAL");
}

}  // namespace
}  // namespace loupewise::ingest
