// Crash tests of the real back end: the headless host is killed with SIGKILL
// at random moments of a scan, a rescan, a burst of rating batches and
// backups, then started again on the same data folder. Whatever the moment,
// every rating it acknowledged is there, the catalogue passes SQLite's
// integrity check, no file has two rows, no folder is left scanning and no
// unfinished copy of ours is left behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "app/json.h"
#include "catalog/sqlite.h"
#include "testing/child_process_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ChildProcess;

// One running headless host on a data folder, spoken to in JSON lines.
class Headless {
 public:
  explicit Headless(const fs::path& app_dir)
      : child_({"sh", "-c", "exec '" + std::string(LOUPEWISE_HEADLESS_BIN) + "' --data-dir '" + app_dir.string() +
                                "' 2>/dev/null"}) {}

  // Sends a request; its answer is read by answer() or pump().
  int send(const std::string& cmd, const Json& args = Json::object()) {
    const int id = next_id_++;
    child_.write_line(json_text(Json{{"id", id}, {"cmd", cmd}, {"args", args}}));
    return id;
  }

  // Reads output for up to `time`, keeping the answers.
  void pump(std::chrono::milliseconds time) {
    const auto until = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < until) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      auto line = child_.read_line(std::max(left, 1ms));
      if (!line) return;
      Json value = Json::parse(*line, nullptr, false);
      if (value.is_object() && value.contains("id")) answers_[value["id"].get<int>()] = value;
    }
  }

  // The answer of request `id`, waiting up to 60 s.
  const Json& answer(int id) {
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (!answers_.contains(id) && std::chrono::steady_clock::now() < until) pump(100ms);
    static const Json none = Json{{"error", "no answer"}};
    return answers_.contains(id) ? answers_[id] : none;
  }
  // The success value of request `id`; fails the test on an error.
  Json ok(int id) {
    const Json& a = answer(id);
    EXPECT_TRUE(a.contains("ok")) << a.dump();
    return a.value("ok", Json());
  }
  Json call(const std::string& cmd, const Json& args = Json::object()) { return ok(send(cmd, args)); }
  bool answered_ok(int id) const { return answers_.contains(id) && answers_.at(id).contains("ok"); }

  void kill() { child_.kill(); }
  void stop() { child_.wait(); }

 private:
  ChildProcess child_;
  int next_id_ = 1;
  std::map<int, Json> answers_;
};

std::string jpeg_bytes(std::size_t n) {
  std::string bytes(n, '\0');
  bytes[0] = '\xFF';
  bytes[1] = '\xD8';
  return bytes;
}

void write_photos(const fs::path& dir, int first, int count) {
  fs::create_directories(dir);
  for (int i = first; i < first + count; ++i) std::ofstream(dir / ("IMG_" + std::to_string(10000 + i) + ".jpg")) << jpeg_bytes(64);
}

// One trial's world: a data folder, a photo folder, and the ratings the
// host acknowledged (asset id → rating).
struct World {
  testing::TempDir tmp;
  fs::path app_dir() const { return tmp.path() / "app"; }
  fs::path photos() const { return tmp.path() / "card"; }
  std::string folder_id;
  std::map<std::string, std::string> acknowledged;
};

// The folder's assets by id.
std::map<std::string, Json> assets_of(Headless& host, const std::string& folder_id) {
  std::map<std::string, Json> out;
  for (const Json& a : host.call("get_assets_window",
                                 {{"folderId", folder_id}, {"filter", "all"}, {"offset", 0}, {"limit", 1000000}}))
    out[a["id"]] = a;
  return out;
}

// Imports and scans the photo folder and rates its first `rated` photos in
// one acknowledged batch.
void prepare_rated_folder(World& world, int photos, int rated) {
  write_photos(world.photos(), 0, photos);
  Headless host(world.app_dir());
  world.folder_id = host.call("import_library_folder", {{"path", world.photos().string()}})["id"];
  host.call("start_folder_scan", {{"folderId", world.folder_id}});
  Json pairs = Json::array();
  for (const auto& [id, asset] : assets_of(host, world.folder_id)) {
    if (int(pairs.size()) == rated) break;
    pairs.push_back(Json::array({id, "keep"}));
    world.acknowledged[id] = "keep";
  }
  host.call("set_asset_ratings_batch", {{"ratings", pairs}});
  host.stop();
}

// What a trial does before the kill: sends its work to `host` and reads
// answers for `delay`, recording the ratings acknowledged meanwhile.
using Work = std::function<void(World&, Headless&, std::chrono::milliseconds delay)>;

struct Scenario {
  std::string name;
  std::function<void(World&)> prepare;
  Work work;
};

void scan_once(World& world, Headless& host, std::chrono::milliseconds delay) {
  host.send("start_folder_scan", {{"folderId", world.folder_id}});
  host.pump(delay);
}

// Batches of ten ratings of photos not rated yet, sent one after another
// without waiting; a batch counts once its answer is read.
void rate_in_bursts(World& world, Headless& host, std::chrono::milliseconds delay, bool with_backups) {
  auto assets = assets_of(host, world.folder_id);
  std::map<int, Json> batches;
  const char* tags[] = {"keep", "maybe", "reject"};
  int n = 0;
  Json pairs = Json::array();
  for (const auto& [id, asset] : assets) {
    if (world.acknowledged.contains(id)) continue;
    pairs.push_back(Json::array({id, tags[n++ % 3]}));
    if (pairs.size() == 10) {
      batches[host.send("set_asset_ratings_batch", {{"ratings", pairs}})] = pairs;
      if (with_backups && n % 50 == 0) host.send("backup_database");
      pairs = Json::array();
    }
  }
  host.pump(delay);
  for (const auto& [request, sent] : batches)
    if (host.answered_ok(request))
      for (const Json& pair : sent) world.acknowledged[pair[0]] = pair[1];
}

// Checks everything a kill must never cost, through a fresh host and the
// catalogue file itself.
void expect_nothing_lost(World& world) {
  {
    Headless host(world.app_dir());
    for (const Json& folder : host.call("list_folders")) EXPECT_NE(folder["scanStatus"], "scanning") << folder.dump();
    auto assets = assets_of(host, world.folder_id);
    for (const auto& [id, rating] : world.acknowledged) {
      ASSERT_TRUE(assets.contains(id)) << "acknowledged asset " << id << " lost";
      EXPECT_EQ(assets[id]["ratingTag"], rating) << id;
    }
    host.stop();
  }
  auto db = sql::open((world.app_dir() / "loupewise" / "loupewise.db").string(), SQLITE_OPEN_READONLY);
  ASSERT_TRUE(db) << db.error();
  sql::Statement integrity(db->get(), "PRAGMA integrity_check");
  ASSERT_TRUE(integrity.step().value());
  EXPECT_EQ(integrity.text(0), "ok");
  sql::Statement duplicates(db->get(),
                            "SELECT COUNT(*) FROM (SELECT 1 FROM photo_assets GROUP BY normalized_path HAVING COUNT(*) > 1)");
  ASSERT_TRUE(duplicates.step().value());
  EXPECT_EQ(duplicates.int64(0), 0);
  for (const fs::path& dir : {world.app_dir() / "loupewise", world.app_dir() / "loupewise" / "backups"}) {
    if (!fs::exists(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      EXPECT_EQ(name.find(".part-"), std::string::npos) << entry.path();
      EXPECT_FALSE(name.starts_with(".loupewise.db.restoring-")) << entry.path();
    }
  }
}

TEST(CrashTest, AKillAtAnyMomentLosesNoAcknowledgedRatingAndLeavesNothingHalfDone) {
  const std::vector<Scenario> scenarios = {
      {"first scan",
       [](World& world) {
         write_photos(world.photos(), 0, 3000);
         Headless host(world.app_dir());
         world.folder_id = host.call("import_library_folder", {{"path", world.photos().string()}})["id"];
         host.stop();
       },
       scan_once},
      {"rescan of a changed card",
       [](World& world) {
         prepare_rated_folder(world, 1500, 400);
         for (int i = 0; i < 300; ++i) fs::remove(world.photos() / ("IMG_" + std::to_string(10000 + i) + ".jpg"));
         write_photos(world.photos(), 1500, 1000);
       },
       scan_once},
      {"bursts of rating batches", [](World& world) { prepare_rated_folder(world, 800, 100); },
       [](World& world, Headless& host, std::chrono::milliseconds delay) { rate_in_bursts(world, host, delay, false); }},
      {"ratings and backups", [](World& world) { prepare_rated_folder(world, 800, 100); },
       [](World& world, Headless& host, std::chrono::milliseconds delay) { rate_in_bursts(world, host, delay, true); }},
  };
  std::mt19937 random(20270104);
  for (const Scenario& scenario : scenarios) {
    for (int trial = 0; trial < 4; ++trial) {
      const auto delay = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 120)(random));
      SCOPED_TRACE(scenario.name + ", killed after " + std::to_string(delay.count()) + " ms");
      World world;
      scenario.prepare(world);
      {
        Headless host(world.app_dir());
        // The host is ready once it answers; the work starts from there.
        host.call("list_folders");
        scenario.work(world, host, delay);
        host.kill();
      }
      expect_nothing_lost(world);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

}  // namespace
}  // namespace loupewise
