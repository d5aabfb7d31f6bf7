// Benchmarks of the library commands, run by hand (never by CI). Each prints
// its figure beside a baseline measured in the same run:
//   scan     select_library_folder and start_folder_scan of a folder of N
//            files through loupewise-headless, one fresh process and
//            catalogue per run, against a plain listing of that folder with
//            a stat per file and a 2-byte read per JPEG;
//   window   get_assets_window of N assets with offset 0 and limit 10000 on
//            the dispatcher, JSON text produced, against the sqlite3 shell
//            printing the same rows with .mode json;
//   sharp    the same window sorted by sharpness (nine photos in ten
//            analysed), and under the "possibly blurry" filter, against the
//            window by file name;
//   ratings  set_asset_ratings_batch with 500 pairs on the dispatcher,
//            against the same 500 ratings sent one set_asset_rating at a time;
//   busy     with --corpus DIR (a folder of camera files, e.g. 10,000 made by
//            ../shared/tools/make_corpus.py): the folder scanned through
//            loupewise-headless, then, while the preview pipeline is making
//            previews for its files, get_assets_window of all of them (the
//            answer line read) against the sqlite3 shell printing the same
//            rows right after each call (target: within 2x).
// Usage: library_bench [--files N] [--runs R] [--headless PATH] [--sqlite3 PATH]
//                      [--corpus DIR]
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/logging.h"
#include "assembly/startup.h"
#include "catalog/db_state.h"
#include "catalog/sqlite.h"
#include "headless_process.h"

namespace fs = std::filesystem;
using loupewise::Json;
using loupewise::bench::HeadlessProcess;

namespace {

// The in-process host: a fixed app data directory and nothing else.
class BenchHost : public loupewise::Host {
 public:
  explicit BenchHost(fs::path dir) : dir_(std::move(dir)) {}
  std::expected<fs::path, std::string> app_data_dir() override { return dir_; }
  loupewise::FolderPick pick_folder(const std::string&) override { return {}; }
  void emit(const std::string&, const Json&) override {}
  std::expected<void, std::string> notify(const std::string&, const std::optional<std::string>&) override { return {}; }
  std::expected<void, std::string> open_directory(const std::string&) override { return {}; }
  std::expected<void, std::string> reveal_file(const std::string&) override { return {}; }
  std::expected<std::string, std::string> proofing_base_url() override { return std::unexpected("Not signed in"); }
  std::expected<std::string, std::string> proofing_access_token(bool) override {
    return std::unexpected("Not signed in");
  }

 private:
  fs::path dir_;
};

// Runs a command on the dispatcher and aborts the benchmark if it fails.
Json invoke(loupewise::Dispatcher& dispatcher, std::string_view name, const Json& args) {
  loupewise::Outcome out = dispatcher.invoke(name, args);
  if (!out.ok) throw std::runtime_error(std::string(name) + " failed: " + out.value.dump());
  return std::move(out.value);
}

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double timed(const std::function<void()>& work) {
  auto start = Clock::now();
  work();
  return ms_since(start);
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  return values[values.size() / 2];
}

// Half JPEG files (a JPEG header padded to 2 KiB), half RAW-named files.
void make_photo_folder(const fs::path& dir, int files) {
  fs::create_directories(dir);
  std::string jpeg = "\xFF\xD8\xFF\xE1";
  jpeg.resize(2048, 'j');
  std::string raw(2048, 'r');
  for (int i = 0; i < files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, i % 2 ? "IMG_%05d.CR3" : "IMG_%05d.JPG", i);
    std::ofstream(dir / name, std::ios::binary) << (i % 2 ? raw : jpeg);
  }
}

bool is_jpeg_name(const char* name) {
  const char* dot = std::strrchr(name, '.');
  return dot && (strcasecmp(dot, ".jpg") == 0 || strcasecmp(dot, ".jpeg") == 0);
}

// The scan's floor: list the folder, stat every entry, read 2 bytes of each
// JPEG. Returns the number of entries seen.
int plain_listing(const fs::path& dir) {
  DIR* d = ::opendir(dir.c_str());
  int seen = 0;
  std::string path = dir.string() + "/";
  const std::size_t base = path.size();
  while (dirent* e = ::readdir(d)) {
    if (e->d_name[0] == '.') continue;
    path.resize(base);
    path += e->d_name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;
    ++seen;
    if (is_jpeg_name(e->d_name)) {
      int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      unsigned char head[2];
      if (fd >= 0) {
        (void)!::read(fd, head, 2);
        ::close(fd);
      }
    }
  }
  ::closedir(d);
  return seen;
}

// Runs a program and reads all of its standard output; returns its length.
// posix_spawn keeps the benchmark's own pages out of copy-on-write, which a
// fork would put on every page the next timed run touches.
std::size_t run_and_read(const std::vector<std::string>& args) {
  int out[2];
  if (::pipe(out) != 0) return 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::size_t total = 0;
  char buffer[1 << 16];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) total += static_cast<std::size_t>(n);
  ::close(out[0]);
  if (rc == 0) ::waitpid(pid, nullptr, 0);
  return total;
}

// The rows get_assets_window answers for the folder with offset 0 and limit
// 10000, for the sqlite3 shell.
std::string window_select(const std::string& folder_id) {
  return "SELECT id, folder_id, absolute_path, normalized_path, file_name, extension, media_type, file_size, "
         "modified_at, capture_time, width, height, orientation, rating_tag, preview_status, thumbnail_cache_path, "
         "preview_cache_path, detail_cache_path, error_code FROM photo_assets WHERE folder_id = '" +
         folder_id + "' ORDER BY file_name LIMIT 10000 OFFSET 0";
}

void report(const char* name, double figure, const char* baseline_name, double baseline, double limit) {
  std::printf("%-8s %9.1f ms   baseline (%s) %9.1f ms   ratio %.2f (target <= %.0fx)\n", name, figure, baseline_name,
              baseline, figure / baseline, limit);
}

// Busy: get_assets_window through loupewise-headless while the pipeline
// makes the previews of `corpus`, each call followed by the sqlite3 shell
// printing the same rows. Only calls answered before pipeline://completed
// count; each line shows how many previews were done by then.
void window_while_previews(const fs::path& headless, const fs::path& corpus, const fs::path& data_dir,
                           const std::string& sqlite3, int runs) {
  std::atomic<long> previews = 0;
  std::atomic<bool> completed = false;
  HeadlessProcess host(headless, data_dir);
  host.on_event = [&](const std::string& line) {
    if (line.find("\"preview://ready\"") != std::string::npos ||
        line.find("\"preview://failed\"") != std::string::npos)
      ++previews;
    if (line.find("\"pipeline://completed\"") != std::string::npos) completed = true;
  };
  host.queue_pick(corpus.string());
  const std::string folder_id = host.request("select_library_folder", Json::object())["id"];
  host.request("start_folder_scan", {{"folderId", folder_id}});
  const Json args = {{"folderId", folder_id}, {"filter", "all"}, {"offset", 0}, {"limit", 10000}};
  const std::string db = (data_dir / "loupewise" / "loupewise.db").string();
  const std::string select = window_select(folder_id);

  std::vector<double> window_ms, shell_ms;
  std::size_t rows = 0;
  for (int r = 0; r < runs * 2 && !completed; ++r) {
    const long done = previews;
    std::string answer;
    const double ms = timed([&] { answer = host.request_raw("get_assets_window", args); });
    if (completed) break;
    const double shell = timed([&] { run_and_read({sqlite3, "-json", db, select}); });
    rows = Json::parse(answer)["ok"].size();
    window_ms.push_back(ms);
    shell_ms.push_back(shell);
    std::printf("  busy call %2d: %7.1f ms, sqlite3 %7.1f ms, ratio %.2f, %ld previews done when called\n", r + 1, ms,
                shell, ms / shell, done);
  }
  if (window_ms.empty()) {
    std::printf("busy     the pipeline finished before the first call; use a larger corpus\n");
    return;
  }
  report("busy", median(window_ms), "sqlite3 .mode json, right after", median(shell_ms), 2);
  std::printf("         %zu rows, %zu calls while the pipeline ran\n", rows, window_ms.size());
}

}  // namespace

int main(int argc, char** argv) {
  int files = 10000;
  int runs = 5;
  fs::path headless = LOUPEWISE_HEADLESS_BIN;
  std::string sqlite3 = "sqlite3";
  fs::path corpus;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--files")
      files = std::stoi(argv[i + 1]);
    else if (flag == "--runs")
      runs = std::stoi(argv[i + 1]);
    else if (flag == "--headless")
      headless = argv[i + 1];
    else if (flag == "--sqlite3")
      sqlite3 = argv[i + 1];
    else if (flag == "--corpus")
      corpus = argv[i + 1];
  }

  std::string pattern = (fs::temp_directory_path() / "loupewise-bench-XXXXXX").string();
  fs::path work = ::mkdtemp(pattern.data());
  fs::path photos = work / "photos";
  make_photo_folder(photos, files);
  std::printf("library_bench: %d files, %d runs, medians\n", files, runs);

  // Scan: a fresh catalogue per run, so every run inserts into the same
  // table size. The timed part is the import and the whole scan command, up
  // to its answer. The process then ends, which stops the work the scan
  // left behind (preview engine, checkpointer) and closes the catalogue,
  // and the written pages go to disk before the listing is timed: nothing
  // of one run overlaps the next measurement.
  std::vector<double> scan_ms, listing_ms;
  std::string folder_id;
  fs::path data_dir;
  plain_listing(photos);  // warm the page cache for both sides
  for (int r = 0; r < runs; ++r) {
    data_dir = work / ("data-" + std::to_string(r));
    {
      HeadlessProcess host(headless, data_dir);
      host.queue_pick(photos.string());
      scan_ms.push_back(timed([&] {
        folder_id = host.request("select_library_folder", Json::object())["id"];
        host.request("start_folder_scan", {{"folderId", folder_id}});
      }));
    }
    ::sync();
    listing_ms.push_back(timed([&] { plain_listing(photos); }));
  }
  report("scan", median(scan_ms), "listing + stat + 2-byte JPEG read", median(listing_ms), 3);

  // Window and ratings run on a core of their own over the last catalogue.
  loupewise::log::init(nullptr);
  BenchHost bench_host(data_dir);
  auto core = loupewise::start_core(bench_host);
  if (!core) throw std::runtime_error(core.error());
  loupewise::Dispatcher& dispatcher = *core->dispatcher;

  const Json window_args = {{"folderId", folder_id}, {"filter", "all"}, {"offset", 0}, {"limit", 10000}};
  const std::string select = window_select(folder_id);
  const std::string db = (data_dir / "loupewise" / "loupewise.db").string();
  std::vector<double> window_ms, shell_ms;
  std::size_t window_bytes = 0, shell_bytes = 0;
  for (int r = 0; r < runs; ++r) {
    window_ms.push_back(
        timed([&] { window_bytes = dispatcher.invoke_text("get_assets_window", window_args).text.size(); }));
    shell_ms.push_back(timed([&] { shell_bytes = run_and_read({sqlite3, "-json", db, select}); }));
  }
  report("window", median(window_ms), "sqlite3 .mode json", median(shell_ms), 2);
  std::printf("         JSON %zu bytes, shell output %zu bytes\n", window_bytes, shell_bytes);

  // Sharpness: nine photos in ten get an analysis row (stored sharpness and
  // blobs of the stored size), then the window is read by sharpness and
  // under the blurry filter.
  {
    auto guard = core->db->lock();
    auto stored = loupewise::sql::exec(
        guard.get(),
        "INSERT OR REPLACE INTO photo_analysis (asset_id, source_modified_at, sharpness_best, sharpness_tiles, histogram) "
        "SELECT id, modified_at, abs(random() % 100000) / 1000.0, zeroblob(1536), zeroblob(4096) FROM photo_assets "
        "WHERE folder_id = '" + folder_id + "' AND abs(random() % 10) != 0");
    if (!stored) throw std::runtime_error(stored.error());
  }
  Json blurry_args = window_args;
  blurry_args["possiblyBlurry"] = true;
  std::vector<double> name_ms, sharp_ms, blurry_ms;
  for (int r = 0; r < runs; ++r) {
    invoke(dispatcher, "set_folder_sort_order", {{"folderId", folder_id}, {"sortOrder", "file_name"}});
    name_ms.push_back(timed([&] { dispatcher.invoke_text("get_assets_window", window_args); }));
    blurry_ms.push_back(timed([&] { dispatcher.invoke_text("get_assets_window", blurry_args); }));
    invoke(dispatcher, "set_folder_sort_order", {{"folderId", folder_id}, {"sortOrder", "sharpness"}});
    sharp_ms.push_back(timed([&] { dispatcher.invoke_text("get_assets_window", window_args); }));
  }
  invoke(dispatcher, "set_folder_sort_order", {{"folderId", folder_id}, {"sortOrder", "file_name"}});
  report("sharp", median(sharp_ms), "window by file name", median(name_ms), 2);
  report("blurry", median(blurry_ms), "window by file name", median(name_ms), 2);

  // Ratings: 500 pairs per batch, alternating the rating so every call writes.
  Json assets = invoke(dispatcher, "get_assets_window", window_args);
  const std::size_t pairs = std::min<std::size_t>(500, assets.size());
  std::vector<double> batch_ms, singles_ms;
  for (int r = 0; r < runs * 4; ++r) {
    Json ratings = Json::array();
    for (std::size_t i = 0; i < pairs; ++i)
      ratings.push_back(Json::array({assets[i]["id"], r % 2 ? "reject" : "keep"}));
    batch_ms.push_back(timed([&] { invoke(dispatcher, "set_asset_ratings_batch", {{"ratings", ratings}}); }));
  }
  for (int r = 0; r < runs; ++r) {
    singles_ms.push_back(timed([&] {
      for (std::size_t i = 0; i < pairs; ++i)
        invoke(dispatcher, "set_asset_rating", {{"assetId", assets[i]["id"]}, {"ratingTag", r % 2 ? "maybe" : "none"}});
    }));
  }
  std::printf("ratings  %9.2f ms per batch call of %zu pairs   baseline (%zu single calls) %9.1f ms   ratio %.3f\n",
              median(batch_ms), pairs, pairs, median(singles_ms), median(batch_ms) / median(singles_ms));

  if (!corpus.empty()) window_while_previews(headless, corpus, work / "data-busy", sqlite3, runs);

  fs::remove_all(work);
  return 0;
}
