// The keep export against `cp` followed by `sync`, run by hand (never by
// CI). CORPUS is a folder of camera files (for example 100 of 24 MB made by
// ../shared/tools/make_corpus.py); every one of them is rated keep through
// loupewise-headless and, in each run, exported by export_keep_photos into
// an empty folder, timed up to its answer; then the same files are copied by
// `cp` into another empty folder and `sync` is run, timed together. Both
// start from the same warm state: the sources read into the page cache, the
// previous run's copies removed and everything synced. The two alternate in
// order from run to run. Prints each run, the medians and their ratio
// (target: within 1.1).
// Usage: export_bench CORPUS [--runs R] [--out DIR] [--headless PATH]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "headless_process.h"

namespace fs = std::filesystem;
using loupewise::bench::HeadlessProcess;
using loupewise::bench::Json;

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Runs a program found on PATH and waits for it; aborts on a failure.
void run(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error(args[0] + " failed");
}

// The corpus's photo files: its visible regular files, sorted.
std::vector<fs::path> photos_in(const fs::path& corpus) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(corpus))
    if (entry.is_regular_file() && !entry.path().filename().string().starts_with(".")) files.push_back(entry.path());
  std::ranges::sort(files);
  return files;
}

// Reads every file through, so both copies start from the page cache.
void warm(const std::vector<fs::path>& files) {
  std::vector<char> buffer(1 << 20);
  for (const auto& file : files) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd >= 0 && ::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    if (fd >= 0) ::close(fd);
  }
}

// An empty folder with nothing of the last run left dirty.
void fresh(const fs::path& dir) {
  fs::remove_all(dir);
  run({"sync"});
}

double median(std::vector<double> v) {
  std::ranges::sort(v);
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: export_bench CORPUS [--runs R] [--out DIR] [--headless PATH]\n");
    return 2;
  }
  const fs::path corpus = fs::absolute(argv[1]);
  int runs = 3;
  fs::path out = fs::temp_directory_path() / ("export_bench." + std::to_string(::getpid()));
  fs::path headless = LOUPEWISE_HEADLESS_BIN;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--runs") == 0) runs = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--out") == 0) out = argv[i + 1];
    if (std::strcmp(argv[i], "--headless") == 0) headless = argv[i + 1];
  }
  const std::vector<fs::path> files = photos_in(corpus);
  std::uintmax_t bytes = 0;
  for (const auto& f : files) bytes += fs::file_size(f);
  std::printf("export_bench: %zu files, %.2f GB, warm sources, %d runs\n", files.size(), bytes / 1e9, runs);

  const fs::path data = out / "data", ours = out / "export", theirs = out / "cp";
  fs::remove_all(out);
  fs::create_directories(out);
  std::vector<double> ours_s, cp_s;
  {
    HeadlessProcess host(headless, data);
    host.queue_pick(corpus.string());
    const std::string folder_id = host.request("select_library_folder", Json::object())["id"];
    host.send("start_folder_scan", {{"folderId", folder_id}});
    // The previews are made before anything is timed: they read the sources.
    while (host.next_line().find("\"pipeline://completed\"") == std::string::npos) {
    }
    Json assets = host.request("get_assets_window",
                               {{"folderId", folder_id}, {"filter", "all"}, {"offset", 0}, {"limit", 100000}});
    Json ratings = Json::array();
    for (const auto& asset : assets) ratings.push_back(Json::array({asset["id"], "keep"}));
    host.request("set_asset_ratings_batch", {{"ratings", ratings}});

    auto time_ours = [&] {
      fresh(ours);
      warm(files);
      const auto start = Clock::now();
      const Json copied = host.request("export_keep_photos", {{"folderId", folder_id}, {"targetDir", ours.string()}});
      ours_s.push_back(seconds_since(start));
      if (copied.get<std::size_t>() != files.size()) throw std::runtime_error("export copied " + copied.dump());
    };
    auto time_cp = [&] {
      fresh(theirs);
      fs::create_directories(theirs);
      warm(files);
      std::vector<std::string> args{"cp"};
      for (const auto& f : files) args.push_back(f.string());
      args.push_back(theirs.string());
      const auto start = Clock::now();
      run(args);
      run({"sync"});
      cp_s.push_back(seconds_since(start));
    };
    for (int r = 0; r < runs; ++r) {
      if (r % 2 == 0) {
        time_ours();
        time_cp();
      } else {
        time_cp();
        time_ours();
      }
      std::printf("  run %d: export %.3f s, cp + sync %.3f s, ratio %.2f\n", r + 1, ours_s.back(), cp_s.back(),
                  ours_s.back() / cp_s.back());
    }
  }
  std::printf("export_keep_photos median %.3f s, cp + sync median %.3f s, ratio %.2f (target: at most 1.10)\n",
              median(ours_s), median(cp_s), median(ours_s) / median(cp_s));
  fs::remove_all(out);
  run({"sync"});
  return 0;
}
