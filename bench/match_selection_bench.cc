// match_selection_bench: how long match_selection_sources takes to check
// 5,000 requested names against a library of 100,000 assets, through the
// headless host's dispatcher, and how much of that is left once the
// existence checks of the candidates are taken away.
//
// usage: match_selection_bench [--runs N] [--keep]
// The catalogue and the candidate files live in a fresh temporary folder,
// removed at the end unless --keep is given.
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/logging.h"
#include "assembly/startup.h"
#include "catalog/db_state.h"
#include "headless_host.h"

namespace {

namespace fs = std::filesystem;
using namespace loupewise;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 10;
constexpr int kStems = 50'000;      // each stem has a CR3 and a JPG: 100,000 assets
constexpr int kRequested = 5'000;   // every tenth stem is requested
constexpr int kRequestStride = kStems / kRequested;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string stem_name(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "IMG_%05d", i);
  return buf;
}

// Fills the catalogue, committing every 5,000 stems so that the connection's
// cache of dirty pages stays small. Requested stems get real files:
// the JPG always, the CR3 for three stems out of four, so some RAW
// candidates lose on existence. Returns the paths whose existence the
// command checks, in the order and number it checks them.
std::vector<std::string> fill_library(DbState& db, const fs::path& root) {
  std::vector<std::string> checked;
  auto guard = db.lock();
  if (!sql::exec(guard.get(), "BEGIN")) std::abort();
  sql::Statement folder(guard.get(),
                        "INSERT INTO library_folders (id, root_path, display_name, scan_status, created_at, "
                        "updated_at) VALUES (?1, ?2, ?1, 'ready', 'now', 'now')");
  for (int f = 0; f < kFolders; ++f) {
    std::string id = "folder-" + std::to_string(f);
    std::string path = (root / id).string();
    folder.bind(1, std::string_view(id)).bind(2, std::string_view(path));
    if (!folder.run()) std::abort();
    folder.reset();
    fs::create_directories(root / id);
  }
  sql::Statement asset(guard.get(),
                       "INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, "
                       "extension, media_type, file_size, modified_at) "
                       "VALUES (?1, ?2, ?3, ?3, ?4, ?5, ?6, ?7, '2026-01-01T00:00:00')");
  int next_id = 0;
  for (int i = 0; i < kStems; ++i) {
    if (i > 0 && i % 5'000 == 0 && !sql::exec(guard.get(), "COMMIT; BEGIN")) std::abort();
    std::string folder_id = "folder-" + std::to_string(i % kFolders);
    bool requested = i % kRequestStride == 0;
    for (auto [ext, media, size] : {std::tuple{"CR3", "raw", 25'000'000}, std::tuple{"JPG", "jpeg", 8'000'000}}) {
      std::string file_name = stem_name(i) + "." + ext;
      fs::path path = root / folder_id / file_name;
      std::string id = "asset-" + std::to_string(next_id++), path_text = path.string();
      asset.bind(1, std::string_view(id)).bind(2, std::string_view(folder_id)).bind(3, std::string_view(path_text));
      asset.bind(4, std::string_view(file_name)).bind(5, std::string_view(ext)).bind(6, std::string_view(media));
      asset.bind(7, static_cast<std::int64_t>(size));
      if (!asset.run()) std::abort();
      asset.reset();
      if (!requested) continue;
      checked.push_back(path_text);
      bool on_disk = std::string_view(ext) == "JPG" || i % 4 != 0;
      if (on_disk) std::ofstream(path) << "x";
    }
    if (requested) checked.push_back(checked[checked.size() - (i % 4 != 0 ? 2 : 1)]);  // the winner, once more
  }
  if (!sql::exec(guard.get(), "COMMIT")) std::abort();
  return checked;
}

double median(std::vector<double> v) {
  std::ranges::sort(v);
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--keep") == 0) keep = true;
    else {
      std::fputs("usage: match_selection_bench [--runs N] [--keep]\n", stderr);
      return 2;
    }
  }

  std::string pattern = (fs::temp_directory_path() / "loupewise-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  log::init(stderr);
  std::ostringstream sink;
  LineWriter out(sink);
  HeadlessHost host(root / "appdata", out);
  auto core = start_core(host);
  if (!core) {
    std::fprintf(stderr, "%s\n", core.error().c_str());
    return 1;
  }

  // The fill churns the top of the heap; on virtual machines where giving
  // memory back is expensive that alone takes most of a minute. Trimming is
  // put back to its default before anything is measured.
  auto fill_start = Clock::now();
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  std::vector<std::string> checked = fill_library(*core->db, root / "library");
  malloc_trim(0);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024);
  std::printf("library: %d assets in %d folders, filled in %.2f s\n", 2 * kStems, kFolders, seconds_since(fill_start));

  Json names = Json::array();
  for (int i = 0; i < kStems; i += kRequestStride) names.push_back(stem_name(i) + ".jpg");
  const Json args{{"folderId", "folder-0"}, {"fileNames", names}};

  std::vector<double> command_times, check_times;
  std::size_t found = 0;
  for (int r = 0; r < runs; ++r) {
    auto start = Clock::now();
    Outcome outcome = core->dispatcher->invoke("match_selection_sources", args);
    command_times.push_back(seconds_since(start));
    if (!outcome.ok) {
      std::fprintf(stderr, "match_selection_sources failed: %s\n", outcome.value.dump().c_str());
      return 1;
    }
    found = std::ranges::count_if(outcome.value, [](const Json& row) { return row["found"].get<bool>(); });

    start = Clock::now();
    std::size_t present = 0;
    for (const auto& path : checked) {
      std::error_code ec;
      present += fs::exists(path, ec);
    }
    check_times.push_back(seconds_since(start));
    if (present == 0) return 1;
  }

  double command = median(command_times), checks = median(check_times);
  std::printf("requested: %d names, %zu found; %zu existence checks\n", kRequested, found, checked.size());
  std::printf("match_selection_sources: %.3f s (median of %d runs)\n", command, runs);
  std::printf("existence checks alone:  %.3f s\n", checks);
  std::printf("beyond the existence checks: %.3f s (target: under 0.5 s)\n", command - checks);

  if (!keep) fs::remove_all(root);
  else std::printf("kept: %s\n", root.c_str());
  return 0;
}
