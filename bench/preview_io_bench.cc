// Preview extraction input and output, run by hand (never by CI):
//   bytes    per RAW file, the bytes the extractor reads (counted by its
//            reader) against the chosen preview's size; target: at most
//            1.25 x the preview + 512 KiB;
//   cold     each file evicted from the page cache (posix_fadvise
//            DONTNEED) before each run, then the whole pipeline through
//            loupewise-headless (select_library_folder, start_folder_scan,
//            up to pipeline://completed) against `exiv2 -ep` and
//            `exiftool -b -PreviewImage -JpgFromRaw` on the same files;
//   warm     the same from the page cache, with `cat` of the files too;
//   first    the time from scan://completed to the first preview://ready.
// Beside each wall time it prints the CPU time (user and system) the
// program spent, which a busy machine disturbs less.
// Usage: preview_io_bench --headless PATH FOLDER [FOLDER…]
//   The first folder is the one the pipeline is timed on; every RAW file of
//   every folder is counted in the bytes table.
// Two single measures, for bench/preview_io_throttled, which reads the
// files from a throttled device and evicts them by remounting it:
//   preview_io_bench --preview-bytes FOLDER   the bytes of the previews our
//            extractor chooses in the folder's RAW files;
//   preview_io_bench --once --headless PATH FOLDER   one pipeline run as
//            it finds the files: its seconds and the seconds from
//            scan://completed to the first preview://ready.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "headless_process.h"
#include "preview/extractor.h"

namespace fs = std::filesystem;
using loupewise::bench::HeadlessProcess;
using loupewise::bench::Json;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string lower(std::string s) {
  std::ranges::transform(s, s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool is_jpeg(const fs::path& p) {
  auto ext = lower(p.extension().string());
  return ext == ".jpg" || ext == ".jpeg";
}

std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && !e.path().filename().string().starts_with(".")) out.push_back(e.path());
  std::ranges::sort(out);
  return out;
}

// Drops the files' pages from the page cache (written pages are flushed
// first, or they would stay).
void evict(const std::vector<fs::path>& files) {
  for (const auto& f : files) {
    int fd = ::open(f.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }
}

std::string quoted(const std::vector<fs::path>& files) {
  std::string out;
  for (const auto& f : files) out += " '" + f.string() + "'";
  return out;
}

// CPU seconds (user and system) of the children that have ended so far.
double children_cpu() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Wall and CPU seconds of one run.
struct Times {
  double wall = 0;
  double cpu = 0;
};

Times time_command(const std::string& command) {
  const double cpu = children_cpu();
  auto start = Clock::now();
  if (std::system((command + " >/dev/null 2>&1").c_str()) == -1) return {-1, -1};
  return {seconds_since(start), children_cpu() - cpu};
}

// The bytes table: one line per file and a verdict.
bool print_bytes(const std::vector<fs::path>& files) {
  std::printf("%-28s %12s %12s %8s %10s  %s\n", "file", "preview", "read", "read/pv", "limit", "how");
  bool all_within = true;
  std::size_t total_read = 0, total_size = 0;
  for (const auto& f : files) {
    loupewise::preview::ExtractionReport report;
    auto jpeg = loupewise::preview::extract_embedded_jpeg(f, loupewise::preview::kReadWindow, &report);
    total_read += report.bytes_read;
    total_size += fs::file_size(f);
    if (!jpeg) {
      std::printf("%-28s %12s %12zu %8s %10s  %s\n", f.filename().c_str(), "-", report.bytes_read, "-", "-",
                  jpeg.error().c_str());
      continue;
    }
    const std::size_t limit = jpeg->size() * 5 / 4 + 512 * 1024;
    const bool within = report.bytes_read <= limit;
    all_within = all_within && within;
    std::printf("%-28s %12zu %12zu %8.3f %10zu  %s%s\n", f.filename().c_str(), jpeg->size(), report.bytes_read,
                double(report.bytes_read) / double(jpeg->size()), limit,
                report.by_structure ? "structure" : "whole-file search", within ? "" : "  OVER");
  }
  std::printf("all RAW files: %zu bytes read of %zu (%.3f of all RAW bytes); every file within its limit: %s\n\n",
              total_read, total_size, double(total_read) / double(std::max<std::size_t>(total_size, 1)),
              all_within ? "yes" : "NO");
  return all_within;
}

struct PipelineTimes {
  double total = 0;        // select_library_folder to pipeline://completed
  double cpu = 0;          // CPU seconds of the headless process, start to end
  double scan = 0;         // select_library_folder to scan://completed
  double first_ready = 0;  // scan://completed to the first preview://ready
  double last_ready = 0;   // scan://completed to the last preview://ready
};

PipelineTimes time_pipeline(const fs::path& headless, const fs::path& folder, int files) {
  const fs::path data = fs::temp_directory_path() / ("preview_io_bench." + std::to_string(::getpid()));
  fs::remove_all(data);
  PipelineTimes t;
  const double cpu = children_cpu();
  {
    HeadlessProcess host(headless, data);
    host.request("get_app_data_path", Json::object());  // the process is up before timing starts
    const auto start = Clock::now();
    host.queue_pick(folder.string());
    Json picked = host.request("select_library_folder", Json::object());
    host.send("start_folder_scan", {{"folderId", picked["id"]}});
    Clock::time_point scanned{}, first{}, last{};
    int ready = 0;
    for (;;) {
      std::string line = host.next_line();
      if (line.find("\"scan://completed\"") != std::string::npos) scanned = Clock::now();
      if (line.find("\"preview://ready\"") != std::string::npos || line.find("\"preview://failed\"") != std::string::npos) {
        last = Clock::now();
        if (ready++ == 0) first = last;
      }
      if (line.find("\"pipeline://completed\"") != std::string::npos) break;
    }
    auto between = [](Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); };
    t.total = seconds_since(start);
    t.scan = between(start, scanned);
    t.first_ready = between(scanned, first);
    t.last_ready = between(scanned, last);
    if (ready < files) std::fprintf(stderr, "preview_io_bench: only %d of %d previews reported\n", ready, files);
  }
  t.cpu = children_cpu() - cpu;
  fs::remove_all(data);
  return t;
}

// The bytes of the previews chosen in the RAW files of `folder`.
std::size_t preview_bytes(const fs::path& folder) {
  std::size_t total = 0;
  for (const auto& f : files_in(folder))
    if (!is_jpeg(f))
      if (auto jpeg = loupewise::preview::extract_embedded_jpeg(f)) total += jpeg->size();
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path headless;
  std::vector<fs::path> folders;
  bool once = false, bytes_only = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--headless" && i + 1 < argc) headless = argv[++i];
    else if (a == "--once") once = true;
    else if (a == "--preview-bytes") bytes_only = true;
    else folders.emplace_back(a);
  }
  if (bytes_only && !folders.empty()) {
    std::printf("%zu\n", preview_bytes(folders[0]));
    return 0;
  }
  if (once && !headless.empty() && !folders.empty()) {
    const auto t = time_pipeline(headless, folders[0], static_cast<int>(files_in(folders[0]).size()));
    std::printf("%.3f %.3f\n", t.total, t.first_ready);
    return 0;
  }
  if (headless.empty() || folders.empty()) {
    std::fprintf(stderr, "usage: preview_io_bench --headless PATH FOLDER [FOLDER...]\n");
    return 2;
  }
  std::vector<fs::path> raw;
  for (const auto& dir : folders)
    for (const auto& f : files_in(dir))
      if (!is_jpeg(f)) raw.push_back(f);
  const bool within = print_bytes(raw);

  const auto files = files_in(folders[0]);
  const std::string list = quoted(files);
  const fs::path out = fs::temp_directory_path() / ("preview_io_bench.out." + std::to_string(::getpid()));
  auto fresh_out = [&] {
    fs::remove_all(out);
    fs::create_directories(out);
  };
  const std::string exiv2 = "exiv2 -ep -l '" + out.string() + "'" + list;
  const std::string exiftool = "exiftool -b -PreviewImage -JpgFromRaw -w '" + out.string() + "/%f_%t.jpg'" + list;

  // Each figure is the best of `runs`: the machine is shared.
  constexpr int runs = 3;
  std::map<std::string, Times> cold, warm;
  PipelineTimes cold_pipeline{1e9}, warm_pipeline{1e9};
  auto keep_best = [](std::map<std::string, Times>& into, const std::string& key, Times value) {
    if (!into.contains(key) || value.wall < into[key].wall) into[key] = value;
  };
  auto keep_best_pipeline = [](PipelineTimes& into, const PipelineTimes& t) {
    if (t.total < into.total) into = t;
  };
  for (int run = 0; run < runs; ++run) {
    evict(files);
    keep_best_pipeline(cold_pipeline, time_pipeline(headless, folders[0], static_cast<int>(files.size())));
    fresh_out();
    evict(files);
    keep_best(cold, "exiv2", time_command(exiv2));
    fresh_out();
    evict(files);
    keep_best(cold, "exiftool", time_command(exiftool));

    (void)time_command("cat" + list);  // into the page cache
    keep_best(warm, "cat", time_command("cat" + list));
    keep_best_pipeline(warm_pipeline, time_pipeline(headless, folders[0], static_cast<int>(files.size())));
    fresh_out();
    keep_best(warm, "exiv2", time_command(exiv2));
    fresh_out();
    keep_best(warm, "exiftool", time_command(exiftool));
  }
  cold["ours"] = {cold_pipeline.total, cold_pipeline.cpu};
  warm["ours"] = {warm_pipeline.total, warm_pipeline.cpu};
  fs::remove_all(out);

  std::printf("pipeline on %zu files of %s (scan to every preview ready), seconds, best of %d:\n", files.size(),
              folders[0].filename().c_str(), runs);
  std::printf("%-10s %8s %8s %9s %9s\n", "", "cold", "warm", "cold cpu", "warm cpu");
  for (const char* tool : {"ours", "exiv2", "exiftool"})
    std::printf("%-10s %8.3f %8.3f %9.3f %9.3f\n", tool, cold[tool].wall, warm[tool].wall, cold[tool].cpu,
                warm[tool].cpu);
  std::printf("%-10s %8s %8.3f %9s %9.3f\n", "cat", "-", warm["cat"].wall, "-", warm["cat"].cpu);
  const bool ahead = cold["ours"].wall < cold["exiv2"].wall && cold["ours"].wall < cold["exiftool"].wall &&
                     warm["ours"].wall < warm["exiv2"].wall && warm["ours"].wall < warm["exiftool"].wall;
  std::printf("ours ahead of exiv2 and exiftool, cold and warm: %s\n", ahead ? "yes" : "NO");
  std::printf("warm pipeline / cat: %.2f (target: at most 2)\n", warm["ours"].wall / warm["cat"].wall);
  std::printf("scan completed to first preview://ready: cold %.3f s, warm %.3f s\n", cold_pipeline.first_ready,
              warm_pipeline.first_ready);
  std::printf("of the pipeline: scan %.3f / %.3f s, scan completed to last preview://ready %.3f / %.3f s (cold / warm)\n",
              cold_pipeline.scan, warm_pipeline.scan, cold_pipeline.last_ready, warm_pipeline.last_ready);
  return within ? 0 : 1;
}
