// The preview pipeline end to end on a real catalogue: starts of
// processing, workers, flushes, events, healing and clearing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <future>
#include <map>
#include <thread>

#include "app/logging.h"
#include "catalog/db_state.h"
#include "preview/camera_files_test_support.h"
#include "preview/engine.h"
#include "preview/flush.h"
#include "preview/healing.h"
#include "preview/pipeline_test_support.h"
#include "testing/threads_test_support.h"

namespace loupewise::preview {
namespace {

using namespace fixtures;
using testing_support::CoreFixture;

Buffer read_all(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Buffer(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<std::string> column(const testing_support::ExifRow& row, const std::string& name) {
  for (const auto& [k, v] : row)
    if (k == name) return v;
  return std::nullopt;
}

// Camera-like files: the CR2's preview has no EXIF (the RAW's TIFF
// directories do), the RW2's preview carries EXIF with a thumbnail.
struct Shoot {
  Buffer cr2_preview = jpeg({.entropy_bytes = 20000, .seed = 21});
  Buffer rw2_preview = jpeg({.entropy_bytes = 15000, .app1 = exif_app1("Panasonic", "DC-S5M2", jpeg({.entropy_bytes = 200})), .seed = 22});
  Buffer cr2 = concat({tiff({{{ascii(0x010F, "Canon"), ascii(0x0110, "Canon EOS 5D Mark IV"), TiffEntry{0x8769, 4, 1, {}, 1}}},
                             {{rational(0x829A, 1, 500), short_value(0x8827, 200)}}}),
                       cr2_preview, jpeg({.entropy_bytes = 60000, .frame = 0xC3, .seed = 23})});
  Buffer rw2 = concat({Buffer{'I', 'I', 'U', 0, 8, 0, 0, 0}, rw2_preview, sensor_data(40000)});
  Buffer jpg = jpeg({.entropy_bytes = 5000, .app1 = exif_app1("Canon", "Canon EOS R5", jpeg({.entropy_bytes = 100})), .seed = 24});
};

TEST(PreviewPipeline, FolderIsProcessedIntoCacheCatalogueAndEvents) {
  CoreFixture f;
  Shoot shoot;
  write_file(f.photos() / "IMG_0001.CR2", shoot.cr2);
  write_file(f.photos() / "P0000002.RW2", shoot.rw2);
  // A backslash is an ordinary character of a file name.
  write_file(f.photos() / "IMG\\0003.JPG", shoot.jpg);
  write_file(f.photos() / "DSCF0004.RAF", raf(0, 0, 0, 0, sensor_data(3000)));
  f.add_folder("folder");
  f.add_asset("folder", "cr2", f.photos() / "IMG_0001.CR2", "raw");
  f.add_asset("folder", "rw2", f.photos() / "P0000002.RW2", "raw");
  f.add_asset("folder", "jpg", f.photos() / "IMG\\0003.JPG", "jpeg");
  f.add_asset("folder", "raf", f.photos() / "DSCF0004.RAF", "raw");
  f.add_asset("folder", "gone", f.photos() / "missing.NEF", "raw");

  auto started = f.invoke("start_preview_processing", {{"folderId", "folder"}});
  ASSERT_TRUE(started.ok);
  EXPECT_TRUE(started.value.is_null());
  ASSERT_TRUE(f.wait_for("pipeline://completed"));
  EXPECT_EQ(f.events("pipeline://started").at(0).dump(), R"({"folder_id":"folder","total":5})");
  EXPECT_EQ(f.events("pipeline://completed").at(0).dump(), R"({"completed":5,"total":5})");
  EXPECT_TRUE(f.logged("Starting preview pipeline for folder folder: 5 tasks (reset=true)"));

  // RAW previews are copied into the cache byte for byte.
  const auto previews = f.cache() / "previews";
  for (auto [id, bytes] : {std::pair{"cr2", &shoot.cr2_preview}, std::pair{"rw2", &shoot.rw2_preview}}) {
    SCOPED_TRACE(id);
    auto row = f.asset(id);
    EXPECT_EQ(row.status, "ready");
    EXPECT_EQ(row.thumbnail, (previews / (std::string(id) + ".jpg")).string());
    EXPECT_EQ(row.preview, row.thumbnail);
    EXPECT_TRUE(read_all(previews / (std::string(id) + ".jpg")) == *bytes);
  }
  // A JPEG is its own preview, at exactly its stored path.
  auto jpg = f.asset("jpg");
  EXPECT_EQ(jpg.status, "ready");
  EXPECT_EQ(jpg.preview, (f.photos() / "IMG\\0003.JPG").string());
  EXPECT_FALSE(std::filesystem::exists(previews / "jpg.jpg"));
  // Failures keep their error text.
  EXPECT_EQ(f.asset("raf").status, "error");
  EXPECT_EQ(f.asset("raf").error, "No embedded JPEG in RAF");
  EXPECT_EQ(f.asset("gone").error, "Cannot read file: No such file or directory");
  EXPECT_TRUE(f.logged("[WARN] Preview failed for gone: Cannot read file: No such file or directory"));
  EXPECT_TRUE(f.logged("[WARN] No embedded JPEG in raf: No embedded JPEG in RAF"));

  // EXIF: the CR2's from the RAW itself, the RW2's from its preview, the
  // JPEG's from the file; failed assets still get a (possibly empty) row.
  ASSERT_TRUE(f.wait_for("exif://ready", 5));
  auto cr2_exif = f.exif_row("cr2");
  ASSERT_TRUE(cr2_exif);
  EXPECT_EQ(column(*cr2_exif, "camera_model"), "\"Canon EOS 5D Mark IV\"");
  EXPECT_EQ(column(*cr2_exif, "shutter_speed"), "1/500");
  EXPECT_EQ(column(*cr2_exif, "iso"), "200");
  EXPECT_EQ(column(*f.exif_row("rw2"), "camera_make"), "\"Panasonic\"");
  EXPECT_EQ(column(*f.exif_row("jpg"), "camera_model"), "\"Canon EOS R5\"");
  auto empty = f.exif_row("gone");
  ASSERT_TRUE(empty);
  for (const auto& [name, value] : *empty)
    if (name != "asset_id") EXPECT_FALSE(value) << name;
  std::ifstream cached(f.cache() / "exif" / "cr2.json");
  std::string json((std::istreambuf_iterator<char>(cached)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(json.starts_with(R"({"aperture":null,"asset_id":"cr2","camera_make":"\"Canon\"")")) << json;

  // Once drained: progress with pending 0 keeps coming, completed does not.
  auto progress_before = f.events("pipeline://progress").size();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_GT(f.events("pipeline://progress").size(), progress_before);
  EXPECT_EQ(f.events("pipeline://progress").back().dump(), R"({"completed":5,"pending":0,"total":5})");
  EXPECT_EQ(f.events("pipeline://completed").size(), 1u);

  // Everything is ready or failed: a new start queues only the failures.
  f.invoke("start_preview_processing", {{"folderId", "folder"}});
  EXPECT_EQ(f.events("pipeline://started").back().dump(), R"({"folder_id":"folder","total":2})");
  ASSERT_TRUE(f.wait_for("pipeline://completed", 2));
}

TEST(PreviewPipeline, FolderWithNothingToDoStaysQuiet) {
  CoreFixture f;
  f.add_folder("folder");
  write_file(f.photos() / "a.jpg", jpeg({}));
  f.add_asset("folder", "a", f.photos() / "a.jpg", "jpeg");
  f.set_asset("a", "ready", (f.photos() / "a.jpg").string(), (f.photos() / "a.jpg").string());
  f.invoke("start_preview_processing", {{"folderId", "folder"}});
  f.invoke("start_preview_processing", {{"folderId", "no-such-folder"}});
  EXPECT_TRUE(f.events("pipeline://started").empty());
  EXPECT_FALSE(f.logged("Starting preview pipeline"));
}

TEST(PreviewPipeline, CacheWriteErrorIsAFailure) {
  CoreFixture f;
  Shoot shoot;
  write_file(f.photos() / "IMG_0001.CR2", shoot.cr2);
  f.add_folder("folder");
  f.add_asset("folder", "cr2", f.photos() / "IMG_0001.CR2", "raw");
  std::filesystem::remove_all(f.cache() / "previews");
  f.invoke("start_preview_processing", {{"folderId", "folder"}});
  ASSERT_TRUE(f.wait_for("pipeline://completed"));
  EXPECT_EQ(f.asset("cr2").status, "error");
  EXPECT_EQ(f.asset("cr2").error, "Cache write error: No such file or directory");
  EXPECT_TRUE(f.events("preview://ready").empty());
  ASSERT_EQ(f.events("preview://failed").size(), 1u);
  EXPECT_TRUE(f.logged("Preview failed for cr2: Cache write error: No such file or directory"));
  // The EXIF record still arrives on its own.
  EXPECT_EQ(f.events("exif://ready").size(), 1u);
  EXPECT_TRUE(f.exif_row("cr2"));
}

TEST(PreviewPipeline, HealingSendsAssetsWithoutFilesBack) {
  CoreFixture f;
  f.add_folder("folder");
  auto existing = f.photos() / "kept.jpg";
  write_file(existing, jpeg({}));
  std::filesystem::create_directories(f.photos() / "dir");
  struct Case {
    const char* id;
    std::optional<std::string> thumbnail, preview;
    bool healed;
  } cases[] = {
      {"both-exist", existing.string(), existing.string(), false},
      {"thumb-empty-preview-exists", "", existing.string(), false},
      {"thumb-exists-preview-null", existing.string(), std::nullopt, false},
      {"both-null", std::nullopt, std::nullopt, true},
      {"deleted-file", (f.photos() / "gone.jpg").string(), (f.photos() / "gone.jpg").string(), true},
      {"directory", (f.photos() / "dir").string(), (f.photos() / "dir").string(), true},
  };
  for (const auto& c : cases) {
    f.add_asset("folder", c.id, existing, "jpeg");
    f.set_asset(c.id, "ready", c.thumbnail, c.preview);
  }
  f.add_asset("folder", "pending-one", existing, "jpeg");

  auto healed = heal_missing_previews(*f.core_->db, "folder");
  ASSERT_TRUE(healed);
  EXPECT_EQ(*healed, 3);
  EXPECT_TRUE(f.logged("[loupewise_lib::preview::pipeline][WARN] Healed 3 assets with missing preview cache files"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto row = f.asset(c.id);
    EXPECT_EQ(row.status, c.healed ? "pending" : "ready");
    if (c.healed) {
      EXPECT_FALSE(row.thumbnail || row.preview || row.detail || row.error);
    }
  }
  EXPECT_EQ(*heal_missing_previews(*f.core_->db, "folder"), 0);

  // A start heals before selecting: the healed assets are queued with the
  // pending one in the same batch.
  f.set_asset("deleted-file", "ready", (f.photos() / "gone.jpg").string(), std::nullopt);
  f.invoke("start_preview_processing", {{"folderId", "folder"}});
  EXPECT_EQ(f.events("pipeline://started").at(0)["total"], 4);
}

TEST(PreviewPipeline, ClearingEmptiesTheCacheAndRestartsEveryFolder) {
  CoreFixture f;
  for (const char* name : {"thumbnails", "previews", "exif", "cells"}) write_file(f.cache() / name / "x.bin", {1, 2});
  write_file(f.cache() / "previews" / "y.jpg", {1});
  std::filesystem::create_directories(f.cache() / "previews" / "keep-me");
  f.add_folder("one");
  f.add_folder("two");
  auto photo = f.photos() / "a.jpg";
  write_file(photo, jpeg({}));
  f.add_asset("one", "a", photo, "jpeg");
  f.add_asset("two", "b", photo, "jpeg");
  f.set_asset("a", "ready", photo.string(), photo.string());
  f.set_asset("b", "error", std::nullopt, std::nullopt);

  // The size counts the regular files of the four folders only.
  auto size = f.invoke("get_preview_cache_size");
  ASSERT_TRUE(size.ok) << size.value;
  EXPECT_EQ(size.value, 9);

  auto cleared = f.invoke("clear_preview_cache");
  ASSERT_TRUE(cleared.ok) << cleared.value;
  EXPECT_EQ(cleared.value, 5);
  // The restarted folders may already have made new previews; the old files are gone.
  for (const char* name : {"thumbnails/x.bin", "previews/x.bin", "exif/x.bin", "cells/x.bin", "previews/y.jpg"})
    EXPECT_FALSE(std::filesystem::exists(f.cache() / name)) << name;
  EXPECT_TRUE(f.logged("[loupewise_lib::preview::cache][INFO] Cleared 5 cache files"));
  EXPECT_TRUE(std::filesystem::exists(f.cache() / "previews" / "keep-me"));
  EXPECT_EQ(f.events("preview://cache-cleared").at(0).dump(), R"({"cleared":5})");
  // Both folders start again, the first with reset; the error asset is
  // queued although the reset statement left it alone.
  auto started = f.events("pipeline://started");
  ASSERT_EQ(started.size(), 2u);
  EXPECT_TRUE(f.logged("tasks (reset=true)"));
  EXPECT_TRUE(f.logged("Starting preview pipeline for folder two: 1 tasks (reset=false)") ||
              f.logged("Starting preview pipeline for folder one: 1 tasks (reset=false)"));
  auto names = f.event_names();
  EXPECT_LT(std::ranges::find(names, "preview://cache-cleared") - names.begin(),
            std::ranges::find(names, "pipeline://started") - names.begin());
}

TEST(PreviewPipeline, ClearingWithoutFoldersOrAppDir) {
  CoreFixture f;
  auto cleared = f.invoke("clear_preview_cache");
  ASSERT_TRUE(cleared.ok);
  EXPECT_EQ(cleared.value, 0);
  EXPECT_EQ(f.events("preview://cache-cleared").size(), 1u);
  EXPECT_TRUE(f.events("pipeline://started").empty());

  f.host_.fail_app_data_dir("no home");
  cleared = f.invoke("clear_preview_cache");
  EXPECT_FALSE(cleared.ok);
  EXPECT_EQ(cleared.value, "App data dir error: no home");
  EXPECT_EQ(f.invoke("get_preview_cache_size").value, "App data dir error: no home");
}

// A cache of many files is deleted without the catalogue lock: ratings and
// queries go on meanwhile; only the reset of the preview paths waits.
TEST(PreviewPipeline, ClearingDeletesTheFilesWhileTheCatalogueIsLocked) {
  CoreFixture f;
  for (const char* name : {"thumbnails/x.bin", "previews/x.bin"}) write_file(f.cache() / name, {1, 2});
  std::future<Outcome> cleared;
  {
    auto guard = f.core_->db->lock();
    cleared = std::async(std::launch::async, [&] { return f.invoke("clear_preview_cache"); });
    // Only a guard against waiting forever.
    for (int i = 0; i < 2000 && std::filesystem::exists(f.cache() / "previews" / "x.bin"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(std::filesystem::exists(f.cache() / "thumbnails" / "x.bin"));
    EXPECT_FALSE(std::filesystem::exists(f.cache() / "previews" / "x.bin"));
    EXPECT_EQ(cleared.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  }
  auto answer = cleared.get();
  ASSERT_TRUE(answer.ok) << answer.value;
  EXPECT_EQ(answer.value, 2);
}

// The flush on its own: buffers and a scheduler without workers.
TEST(PreviewFlush, FailuresFirstThenReadyEntriesThenProgress) {
  CoreFixture f;
  f.add_folder("folder");
  for (const char* id : {"f1", "f2", "f3", "r1", "r2", "x"}) f.add_asset("folder", id, f.photos() / id, "raw");
  ResultBuffers buffers;
  auto scheduler = *PreviewScheduler::start(0, nullptr);
  scheduler->enqueue({{"q", "/q", "raw", 0}}, true);
  buffers.append_ready("r1", "/c/r1.jpg", "/c/r1.jpg");
  buffers.append_failure("f1", "No embedded JPEG found");
  buffers.append_failure("f2", "Cannot read file: x");
  buffers.attach_exif("r1", R"({"asset_id":"r1","camera_make":"\"Canon\"","iso":100,"width":6000,"height":4000})");
  buffers.append_ready("r2", "/c/r2.jpg", "/c/r2.jpg");
  buffers.append_failure("f3", "No embedded JPEG in RAF");
  buffers.attach_exif("x", R"({"asset_id":"x","iso":"not a number"})");  // EXIF-only entry
  buffers.attach_exif("f1", "not json");

  auto flushed = flush_results(f.host_, *f.core_->db, buffers, scheduler.get());
  ASSERT_TRUE(flushed);
  EXPECT_EQ(*flushed, 7u);
  std::vector<std::string> names;
  for (const auto& e : f.host_.events())
    if (!e.name.starts_with("scan")) names.push_back(e.name + " " + e.payload.dump());
  EXPECT_EQ(names, (std::vector<std::string>{
                       R"(preview://failed {"asset_id":"f1","error":"No embedded JPEG found"})",
                       R"(preview://failed {"asset_id":"f2","error":"Cannot read file: x"})",
                       R"(preview://failed {"asset_id":"f3","error":"No embedded JPEG in RAF"})",
                       R"(preview://ready {"asset_id":"r1","thumbnail_path":"/c/r1.jpg","preview_path":"/c/r1.jpg"})",
                       R"(exif://ready {"asset_id":"r1"})",
                       R"(preview://ready {"asset_id":"r2","thumbnail_path":"/c/r2.jpg","preview_path":"/c/r2.jpg"})",
                       R"(exif://ready {"asset_id":"x"})",
                       R"(exif://ready {"asset_id":"f1"})",
                       R"(pipeline://progress {"completed":0,"pending":1,"total":1})",
                   }));
  EXPECT_EQ(f.asset("f1").status, "error");
  EXPECT_EQ(f.asset("f1").error, "No embedded JPEG found");
  EXPECT_EQ(f.asset("r1").status, "ready");
  EXPECT_EQ(f.asset("r1").preview, "/c/r1.jpg");
  EXPECT_EQ(f.asset("x").status, "pending");
  EXPECT_EQ(column(*f.exif_row("r1"), "camera_make"), "\"Canon\"");
  EXPECT_EQ(column(*f.exif_row("r1"), "iso"), "100");
  EXPECT_TRUE(f.exif_row("x"));
  EXPECT_FALSE(column(*f.exif_row("x"), "iso"));
  EXPECT_FALSE(f.exif_row("f1"));  // unparsable text: no row, event all the same
  // The record's picture size is kept with the photo, only when both sides are known.
  const auto size = [&](const char* id) {
    auto guard = f.core_->db->lock();
    sql::Statement s(guard.get(), "SELECT coalesce(width, 0) || 'x' || coalesce(height, 0) FROM photo_assets WHERE id = ?1");
    s.bind(1, std::string_view(id));
    return s.step().value_or(false) ? s.text(0) : std::string("<missing>");
  };
  EXPECT_EQ(size("r1"), "6000x4000");
  EXPECT_EQ(size("x"), "0x0");

  // Empty buffers: 0 and a progress report.
  EXPECT_EQ(*flush_results(f.host_, *f.core_->db, buffers, scheduler.get()), 0u);
  EXPECT_EQ(f.events("pipeline://progress").size(), 2u);
}

TEST(PreviewFlush, WritesABurstOfResultsInOneCommit) {
  CoreFixture f;
  f.add_folder("folder");
  ResultBuffers buffers;
  for (int i = 0; i < 300; ++i) {
    const std::string id = "a" + std::to_string(i);
    f.add_asset("folder", id, f.photos() / id, "raw");
    if (i % 10 == 0) {
      buffers.append_failure(id, "No embedded JPEG found");
    } else {
      buffers.append_ready(id, "/c/" + id + ".jpg", "/c/" + id + ".jpg");
      buffers.attach_exif(id, R"({"asset_id":")" + id + R"(","iso":200})");
    }
  }
  int commits = 0;
  {
    auto guard = f.core_->db->lock();
    sqlite3_commit_hook(
        guard.get(), [](void* count) { return ++*static_cast<int*>(count), 0; }, &commits);
  }
  ASSERT_EQ(*flush_results(f.host_, *f.core_->db, buffers, nullptr), 300u);
  {
    auto guard = f.core_->db->lock();
    sqlite3_commit_hook(guard.get(), nullptr, nullptr);
  }
  EXPECT_EQ(commits, 1);
  EXPECT_EQ(f.asset("a0").status, "error");
  EXPECT_EQ(f.asset("a299").status, "ready");
  EXPECT_EQ(column(*f.exif_row("a299"), "iso"), "200");
  EXPECT_EQ(f.events("preview://ready").size(), 270u);
  EXPECT_EQ(f.events("preview://failed").size(), 30u);
}

TEST(PreviewFlush, CameraRatingsReachOnlyAssetsNeverRatedHere) {
  CoreFixture f;
  f.add_folder("folder");
  for (const char* id : {"keep", "reject", "below", "cleared", "mine"}) f.add_asset("folder", id, f.photos() / id, "jpeg");
  ASSERT_TRUE(f.invoke("load_preferences").ok);  // the preferences row exists
  {
    auto guard = f.core_->db->lock();
    sqlite3_exec(guard.get(),
                 "UPDATE app_preferences SET xmp_sidecars = '{\"keep_stars\":3}';"
                 "UPDATE photo_assets SET rated_here = 1 WHERE id = 'cleared';"
                 "UPDATE photo_assets SET rated_here = 1, rating_tag = 'maybe' WHERE id = 'mine';",
                 nullptr, nullptr, nullptr);
  }
  ResultBuffers buffers;
  // The camera's stars against the keep stars (3) and what was done here.
  const std::vector<std::pair<std::string, int>> stars = {
      {"keep", 4}, {"reject", -1}, {"below", 2}, {"cleared", 5}, {"mine", -1}};
  for (const auto& [id, n] : stars) {
    buffers.append_ready(id, "/c/" + id + ".jpg", "/c/" + id + ".jpg");
    buffers.attach_exif(id, R"({"asset_id":")" + id + R"("})", n);
  }
  ASSERT_TRUE(flush_results(f.host_, *f.core_->db, buffers, nullptr, f.core_->engine->take_found_ratings));

  // A column of the asset's row as text.
  auto column_of = [&](const std::string& id, const std::string& column) {
    auto guard = f.core_->db->lock();
    sql::Statement q(guard.get(), "SELECT " + column + " FROM photo_assets WHERE id = ?1");
    q.bind(1, std::string_view(id));
    (void)q.step();
    return q.text(0);
  };
  // The camera's stars become the photo's stars, with the flag they map to.
  const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
      {"keep", "keep", "4"}, {"reject", "reject", "0"}, {"below", "none", "2"}, {"cleared", "none", "0"}, {"mine", "maybe", "0"}};
  for (const auto& [id, tag, stars] : expected) {
    EXPECT_EQ(column_of(id, "rating_tag"), tag) << id;
    EXPECT_EQ(column_of(id, "stars"), stars) << id;
  }
  ASSERT_EQ(f.events("ratings://from-camera").size(), 1u);
  EXPECT_EQ(f.events("ratings://from-camera")[0]["count"], 3);
  const auto changed = f.events("ratings://changed");
  ASSERT_EQ(changed.size(), 1u);
  Json taken = Json::array();
  for (const Json& a : changed[0]["assets"]) taken.push_back(a["asset_id"]);
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(taken, (Json{"below", "keep", "reject"}));
  EXPECT_EQ(changed[0]["folders"][0]["processed_count"], 3);
  {
    auto guard = f.core_->db->lock();
    sql::Statement q(guard.get(), "SELECT processed_count FROM library_folders WHERE id = 'folder'");
    (void)q.step();
    EXPECT_EQ(q.int64(0), 3);
  }

  // The same stars again take nothing: the assets are rated now.
  buffers.attach_exif("keep", R"({"asset_id":"keep"})", 1);
  ASSERT_TRUE(flush_results(f.host_, *f.core_->db, buffers, nullptr, f.core_->engine->take_found_ratings));
  EXPECT_EQ(f.events("ratings://from-camera").size(), 1u);
}

TEST(PreviewFlush, OneCompletionPerDrain) {
  CoreFixture f;
  ResultBuffers buffers;
  auto scheduler = *PreviewScheduler::start(1, [](const PreviewTask&) {});
  report_progress(f.host_, buffers, scheduler.get());  // nothing queued ever: silent
  EXPECT_TRUE(f.events("pipeline://progress").empty());

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    std::vector<PreviewTask> tasks;
    for (int i = 0; i < 10; ++i) tasks.push_back({"a" + std::to_string(i), "/p", "raw", 4});
    scheduler->enqueue(tasks, true);
    for (int i = 0; i < 1000 && (scheduler->counts().completed < 10 || scheduler->counts().active > 0); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int i = 0; i < 3; ++i) report_progress(f.host_, buffers, scheduler.get());
    auto completed = f.events("pipeline://completed");
    ASSERT_EQ(completed.size(), static_cast<std::size_t>(round));
    EXPECT_EQ(completed.back().dump(), R"({"completed":10,"total":10})");
    EXPECT_EQ(f.events("pipeline://progress").back().dump(), R"({"completed":10,"pending":0,"total":10})");
  }
  EXPECT_EQ(f.events("pipeline://progress").size(), 6u);
  scheduler->stop();
}

TEST(PreviewEngine, EachCoreRunsItsOwnEngineUntilItEnds) {
  testing::TempDir tmp;
  testing::FakeHost first(tmp.path() / "first");
  testing::FakeHost second(tmp.path() / "second");
  std::optional<Core> core;
  core.emplace(*start_core(first));
  ASSERT_TRUE(core->engine);
  EXPECT_TRUE(std::filesystem::is_directory(tmp.path() / "first" / "loupewise" / "cache" / "exif"));

  // A second core beside the first: its engine reports to its own host only.
  std::optional<Core> next;
  next.emplace(*start_core(second));
  ASSERT_TRUE(next->engine);
  EXPECT_NE(next->engine.get(), core->engine.get());
  {
    auto guard = next->db->lock();
    ASSERT_TRUE(sql::exec(guard.get(),
                          "INSERT INTO library_folders (id, root_path, display_name) VALUES ('f', '/x', 'x');"
                          "INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, "
                          "extension, media_type, file_size, modified_at) VALUES ('a', 'f', '/x/a.NEF', '/x/a.NEF', "
                          "'a.NEF', 'NEF', 'raw', 0, 't')"));
  }
  next->dispatcher->invoke("start_preview_processing", {{"folderId", "f"}});
  for (int i = 0; i < 3000; ++i) {
    bool done = false;
    for (const auto& e : second.events()) done |= e.name == "pipeline://completed";
    if (done) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // The end of a core stops its engine: no thread reports to its host.
  core.reset();
  next.reset();
  auto seen = second.events().size();
  EXPECT_GT(seen, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(second.events().size(), seen);
  EXPECT_TRUE(first.events().empty());
}

TEST(PreviewEngine, ScanHandsItsFolderToTheEngineWhichQueuesEveryAsset) {
  CoreFixture f;
  Shoot shoot;
  write_file(f.photos() / "IMG_0001.CR2", shoot.cr2);
  // A backslash is an ordinary character of a file name.
  write_file(f.photos() / "IMG\\0003.JPG", shoot.jpg);
  write_file(f.photos() / "DSCF0004.RAF", raf(0, 0, 0, 0, sensor_data(3000)));
  f.host_.queue_pick({FolderPick::Kind::Path, f.photos().string()});
  const std::string id = f.invoke("select_library_folder").value["id"];
  ASSERT_TRUE(f.invoke("start_folder_scan", {{"folderId", id}}).ok);

  ASSERT_TRUE(f.wait_for("pipeline://completed"));
  EXPECT_EQ(f.events("pipeline://started"), (std::vector<Json>{Json{{"folder_id", id}, {"total", 3}}}));
  EXPECT_EQ(f.events("pipeline://completed").at(0).dump(), R"({"completed":3,"total":3})");
  EXPECT_TRUE(f.logged("Starting preview pipeline for folder " + id + ": 3 tasks (reset=true)"));
  auto names = f.event_names();
  auto at = [&](const std::string& name) { return std::ranges::find(names, name) - names.begin(); };
  EXPECT_LT(at("scan://completed"), at("pipeline://started"));
  // Every asset reached its final state through the queued tasks.
  ASSERT_TRUE(f.wait_for("preview://ready", 2));
  ASSERT_TRUE(f.wait_for("preview://failed", 1));
}

// Real camera JPEGs through scan, workers and flush: the capture time of
// DateTimeOriginal (with its sub-seconds) and the body, or the file's
// modification time, marked as such, for a file without one.
TEST(PreviewEngine, CameraJpegsGetTheirCaptureTimeAndBody) {
  const char* shared = std::getenv("LOUPEWISE_SHARED_DIR");
  const std::filesystem::path samples = shared ? std::filesystem::path(shared) / "samples" / "formats" : "";
  if (samples.empty() || !std::filesystem::exists(samples / "Canon.jpg"))
    GTEST_SKIP() << "sample camera files not found (LOUPEWISE_SHARED_DIR/samples/formats)";
  CoreFixture f;
  std::filesystem::create_directories(f.photos());
  for (const char* name : {"Canon.jpg", "Apple.jpg", "Olympus.jpg", "Writer.jpg"})
    std::filesystem::copy_file(samples / name, f.photos() / name);
  std::filesystem::last_write_time(f.photos() / "Writer.jpg",
                                   std::filesystem::file_time_type::clock::from_sys(std::chrono::time_point_cast<std::chrono::seconds>(
                                       std::chrono::sys_days{std::chrono::year{2020} / 2 / 3} + std::chrono::hours(4))));
  f.host_.queue_pick({FolderPick::Kind::Path, f.photos().string()});
  const std::string id = f.invoke("select_library_folder").value["id"];
  ASSERT_TRUE(f.invoke("start_folder_scan", {{"folderId", id}}).ok);
  ASSERT_TRUE(f.wait_for("pipeline://completed"));
  ASSERT_TRUE(f.invoke("flush_preview_results").ok);

  std::map<std::string, std::vector<std::optional<std::string>>> stored;
  {
    auto guard = f.core_->db->lock();
    sql::Statement q(guard.get(), "SELECT file_name, capture_time, capture_time_source, camera_body FROM photo_assets");
    ASSERT_TRUE(sql::for_each_row(q, [&](sql::Statement& row) {
      stored[row.text(0)] = {row.optional_text(1), row.optional_text(2), row.optional_text(3)};
    }));
  }
  using Row = std::vector<std::optional<std::string>>;
  EXPECT_EQ(stored["Canon.jpg"], (Row{"2003-12-04T06:46:52", "exif", "Canon EOS DIGITAL REBEL"}));
  EXPECT_EQ(stored["Apple.jpg"], (Row{"2016-09-28T18:18:05.813", "exif", "Apple iPhone 7"}));
  EXPECT_EQ(stored["Olympus.jpg"], (Row{"1999-12-06T16:38:40", "exif", "OLYMPUS OPTICAL CO.,LTD C2000Z"}));
  EXPECT_EQ(stored["Writer.jpg"][0], "2020-02-03T04:00:00Z");
  EXPECT_EQ(stored["Writer.jpg"][1], "file_modified");
}

// The web view shows no HEIF: a HEIF is shown by the JPEG thumbnail of its
// EXIF block, copied into the cache; one without has no preview. Its RAW
// partner is never decoded, only searched for its embedded JPEG.
TEST(PreviewEngine, AHeifIsShownByItsExifThumbnailOrNotAtAll) {
  CoreFixture f;
  std::filesystem::create_directories(f.photos());
  const Buffer thumbnail = jpeg({.entropy_bytes = 300, .seed = 9});
  write_file(f.photos() / "IMG_1.HEIC", heif_with_exif(exif_app1("Canon", "Canon EOS R5", thumbnail)));
  write_file(f.photos() / "IMG_2.heif", heif_with_exif(exif_app1_rated(2)));
  f.host_.queue_pick({FolderPick::Kind::Path, f.photos().string()});
  const std::string id = f.invoke("select_library_folder").value["id"];
  ASSERT_TRUE(f.invoke("start_folder_scan", {{"folderId", id}}).ok);
  ASSERT_TRUE(f.wait_for("pipeline://completed"));
  ASSERT_TRUE(f.invoke("flush_preview_results").ok);

  std::map<std::string, std::string> ids;
  {
    auto guard = f.core_->db->lock();
    sql::Statement q(guard.get(), "SELECT file_name, id FROM photo_assets");
    ASSERT_TRUE(sql::for_each_row(q, [&](sql::Statement& row) { ids[row.text(0)] = row.text(1); }));
  }
  const auto shown = f.asset(ids["IMG_1.HEIC"]);
  EXPECT_EQ(shown.status, "ready");
  ASSERT_TRUE(shown.preview);
  EXPECT_NE(*shown.preview, (f.photos() / "IMG_1.HEIC").string());
  std::ifstream cached(*shown.preview, std::ios::binary);
  EXPECT_EQ(Buffer(std::istreambuf_iterator<char>(cached), {}), thumbnail);

  const auto unshown = f.asset(ids["IMG_2.heif"]);
  EXPECT_EQ(unshown.status, "error");
  EXPECT_EQ(unshown.preview, std::nullopt);
  EXPECT_EQ(unshown.error, "No JPEG thumbnail in HEIF");
}

TEST(PreviewEngine, CameraRatingsFollowTheScanButNeverReplaceASidecarRating) {
  CoreFixture f;
  write_file(f.photos() / "rated.JPG", jpeg({.app1 = exif_app1_rated(1)}));
  write_file(f.photos() / "both.JPG", jpeg({.app1 = exif_app1_rated(1)}));
  write_file(f.photos() / "plain.JPG", jpeg({}));
  const std::string sidecar = R"(<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF )"
                              R"(xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#"><rdf:Description )"
                              R"(rdf:about="" xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:Rating="-1"/></rdf:RDF></x:xmpmeta>)";
  write_file(f.photos() / "both.xmp", Buffer(sidecar.begin(), sidecar.end()));
  f.host_.queue_pick({FolderPick::Kind::Path, f.photos().string()});
  const std::string id = f.invoke("select_library_folder").value["id"];
  ASSERT_TRUE(f.invoke("start_folder_scan", {{"folderId", id}}).ok);
  EXPECT_EQ(f.events("scan://completed").at(0)["ratings_from_sidecars"], 1);
  ASSERT_TRUE(f.wait_for("pipeline://completed"));
  ASSERT_TRUE(f.invoke("flush_preview_results").ok);

  Json ratings = Json::object();
  for (const Json& asset : f.invoke("get_assets_window", {{"folderId", id}, {"filter", "all"}, {"offset", 0}, {"limit", 100}}).value)
    ratings[asset["fileName"].get<std::string>()] = asset["ratingTag"];
  EXPECT_EQ(ratings, (Json{{"both.JPG", "reject"}, {"plain.JPG", "none"}, {"rated.JPG", "keep"}}));
  ASSERT_EQ(f.events("ratings://from-camera").size(), 1u);
  EXPECT_EQ(f.events("ratings://from-camera")[0]["count"], 1);
}

TEST(PreviewEngine, ScanFollowedAtOnceByShutdownLeavesNoThreadBehind) {
  const auto threads_before = testing::thread_names().size();
  testing::TempDir tmp;
  std::filesystem::create_directories(tmp.path() / "photos");
  for (int i = 0; i < 40; ++i)
    write_file(tmp.path() / "photos" / ("IMG_" + std::to_string(i) + (i % 2 ? ".NEF" : ".JPG")), jpeg({}));
  log::init(nullptr);
  // Shutdown meets the handed-over start at different points: still queued,
  // running, or done with its tasks in the workers.
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    testing::FakeHost host(tmp.path() / ("app-" + std::to_string(round)));
    auto core = start_core(host);
    ASSERT_TRUE(core) << core.error();
    host.queue_pick({FolderPick::Kind::Path, (tmp.path() / "photos").string()});
    auto folder = core->dispatcher->invoke("select_library_folder", Json::object());
    ASSERT_TRUE(core->dispatcher->invoke("start_folder_scan", {{"folderId", folder.value["id"]}}).ok);
    if (round % 2) std::this_thread::sleep_for(std::chrono::milliseconds(round * 5));
    core = std::unexpected(std::string("shut down"));
    EXPECT_EQ(testing::thread_names().size(), threads_before);
  }
  log::init(stderr);
}

TEST(PreviewEngine, CacheThatCannotBeCreatedLeavesTheEngineIdle) {
  testing::TempDir tmp;
  std::filesystem::create_directories(tmp.path() / "loupewise");
  write_file(tmp.path() / "loupewise" / "cache", {1});  // a file where the cache folder goes
  testing::FakeHost host(tmp.path());
  std::vector<std::string> lines;
  std::mutex m;
  log::init(nullptr, [&](std::string_view line) {
    std::lock_guard lock(m);
    lines.emplace_back(line);
  });
  {
    auto core = start_core(host);
    ASSERT_TRUE(core);
    bool failed_line = false;
    for (const auto& l : lines)
      failed_line |= l.find("[loupewise_lib][ERROR] Failed to initialize preview pipeline: Failed to create cache "
                            "dir thumbnails: ") != std::string::npos;
    EXPECT_TRUE(failed_line);
    auto flushed = core->dispatcher->invoke("flush_preview_results", Json::object());
    EXPECT_TRUE(flushed.ok);
    EXPECT_EQ(flushed.value, 0);
    EXPECT_TRUE(core->dispatcher->invoke("prioritize_preview", {{"assetId", "a"}, {"priority", 0}}).ok);
  }
  log::init(stderr);
}

}  // namespace
}  // namespace loupewise::preview
