// The grid's cell pictures: each preview made into its cell picture as the
// asset scheme makes it (read, scaled decode, resample, turn, encode, keep
// in the cells folder), then a screen of cells asked at once through the
// low-priority cell workers, the first time and once kept.
//
//   cell_bench [--size 240] [--work DIR] [PREVIEW...]
//
// Without previews it makes a folder of 40 camera JPEGs with 6000×4000
// pictures with ../shared/tools/make_corpus.py in DIR (default: a new folder
// under the system's temporary folder, removed at the end) and uses those.
// Prints `cell make ms per photo: …` (target: a screen of about 40 within
// 1 s the first time on the cell workers), `cell bytes at
// 240 px: …` (target: under 60 KB) and the screen's times (targets: 1 s the
// first time, 100 ms once kept).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/latest_first_pool.h"
#include "headless_host.h"
#include "preview/cache.h"
#include "preview/cell_picture.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;
using loupewise::preview::CacheRoot;
using loupewise::preview::CellPictures;

double ms_since(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

double at(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p / 100 * values.size()))];
}

// A cache under `app_dir`, started as the app starts it.
struct Cache {
  explicit Cache(const fs::path& app_dir) : host(app_dir, lines) {
    if (auto ok = root.initialize(host); !ok) std::fprintf(stderr, "cache: %s\n", ok.error().c_str());
  }
  std::ostringstream out;
  loupewise::LineWriter lines{out};
  loupewise::HeadlessHost host;
  CacheRoot root;
  CellPictures cells{root};
};

// The time to ask every one of `previews` at once through the cell workers
// and have every answer.
double screen_ms(CellPictures& cells, const std::vector<fs::path>& previews, int step) {
  loupewise::LatestFirstPool workers(loupewise::preview::cell_worker_count());
  std::vector<std::promise<bool>> answered(previews.size());
  const auto start = Steady::now();
  for (std::size_t i = 0; i < previews.size(); ++i)
    workers.submit([&, i] { answered[i].set_value(cells.picture(previews[i], step).has_value()); });
  for (auto& answer : answered)
    if (!answer.get_future().get()) return -1;
  return ms_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  int size = 240;
  fs::path work;
  std::vector<fs::path> previews;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--size" && i + 1 < argc) size = std::atoi(argv[++i]);
    else if (arg == "--work" && i + 1 < argc) work = argv[++i];
    else previews.emplace_back(arg);
  }
  const auto step = loupewise::preview::cell_step_for(size);
  if (!step) {
    std::fprintf(stderr, "usage: cell_bench [--size 32..1024] [--work DIR] [PREVIEW...]\n");
    return 2;
  }
  const bool own_work = work.empty();
  if (own_work) work = fs::temp_directory_path() / ("cell-bench-" + std::to_string(::getpid()));
  fs::create_directories(work);
  if (previews.empty()) {
    const fs::path corpus = work / "corpus";
    if (!fs::exists(corpus / "IMG_0040.JPG")) {
      const std::string cmd = "python3 " + std::string(LOUPEWISE_SHARED_DIR) + "/tools/make_corpus.py " +
                              corpus.string() + " --count 40 --kinds jpg --raw-mb 0 --preview 6000x4000 > /dev/null";
      if (std::system(cmd.c_str()) != 0) return 1;
    }
    for (const auto& entry : fs::directory_iterator(corpus))
      if (entry.is_regular_file()) previews.push_back(entry.path());
    std::ranges::sort(previews);
  }

  // One at a time, each made anew (no two previews share a cell picture):
  // the cost of one making.
  std::vector<double> make_ms, bytes;
  fs::remove_all(work / "one");
  Cache one(work / "one");
  for (const fs::path& preview : previews) {
    const auto start = Steady::now();
    auto made = one.cells.picture(preview, *step);
    make_ms.push_back(ms_since(start));
    if (!made) {
      std::fprintf(stderr, "%s: %s\n", preview.c_str(), made.error().message.c_str());
      return 1;
    }
    bytes.push_back(static_cast<double>(made->size()));
  }
  double mean_bytes = 0;
  for (double b : bytes) mean_bytes += b / bytes.size();
  std::printf("cell make ms per photo: p50 %.1f, p95 %.1f, worst %.1f (%zu previews, step %d)\n", at(make_ms, 50),
              at(make_ms, 95), at(make_ms, 100), previews.size(), *step);
  std::printf("cell bytes at %d px: mean %.1f KB, largest %.1f KB (target < 60 KB at 240 px)\n", *step,
              mean_bytes / 1024, at(bytes, 100) / 1024);

  // A screen of cells, first made then kept.
  const fs::path app_dir = work / "screen";
  fs::remove_all(app_dir);
  Cache cache(app_dir);
  const double first = screen_ms(cache.cells, previews, *step);
  const double kept = screen_ms(cache.cells, previews, *step);
  std::printf("screen of %zu cells on %u workers: first %.0f ms (target < 1000), kept %.1f ms (target < 100)\n",
              previews.size(), loupewise::preview::cell_worker_count(), first, kept);
  if (own_work) fs::remove_all(work);
  return first < 0 || kept < 0 ? 1 : 0;
}
