// Publishing a folder through the core: N camera-sized JPEGs in a folder
// scanned by `loupewise-headless`, then one `proofing_upload_folder` that
// makes each photo's proof (at most 204800 bytes) and uploads it to a real
// `loupewise-proofing serve` on a free loopback port with a temporary data
// folder, as the app does. Prints photos per second and where the
// processor time goes.
//
//   proofing_upload_bench FOLDER [--count 200]
// FOLDER holds the photos, e.g. from
//   ../shared/tools/make_corpus.py FOLDER --count 200 --kinds jpg --preview 6000x4000
// Target: 18.6 photos per second or faster.
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "headless_process.h"
#include "testing/temp_dir_test_support.h"
#include "tests/child_service_test_support.h"

namespace {

using loupewise::bench::HeadlessProcess;
using loupewise::bench::Json;
namespace fs = std::filesystem;

// Processor time (user and system) the process `pid` has used, in seconds.
double process_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto after_name = text.rfind(')');
  if (after_name == std::string::npos) return 0;
  std::istringstream fields(text.substr(after_name + 2));
  std::string field;
  double ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i == 14 || i == 15) ticks += std::stod(field);
  return ticks / double(sysconf(_SC_CLK_TCK));
}

// The first `count` JPEGs of `source`, linked (else copied) into `target`.
std::vector<fs::path> gather(const fs::path& source, const fs::path& target, int count) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(source)) {
    const auto ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".jpg" || ext == ".JPG")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  if (int(files.size()) > count) files.resize(count);
  fs::create_directories(target);
  for (const auto& file : files) {
    std::error_code linked;
    fs::create_hard_link(file, target / file.filename(), linked);
    if (linked) fs::copy_file(file, target / file.filename());
  }
  return files;
}

// Reads the child's lines until `event` arrives (or has arrived already).
void wait_for(HeadlessProcess& headless, bool& seen, const std::string& event) {
  while (!seen) seen = headless.next_line().find("\"" + event + "\"") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return std::fprintf(stderr, "usage: proofing_upload_bench FOLDER [--count N]\n"), 2;
  int count = 200;
  for (int i = 2; i < argc; ++i)
    if (std::string(argv[i]) == "--count" && i + 1 < argc) count = std::max(1, std::atoi(argv[++i]));

  loupewise::testing::TempDir work;
  const auto files = gather(argv[1], work.path() / "photos", count);
  if (files.empty()) return std::fprintf(stderr, "no JPEGs in %s\n", argv[1]), 1;
  std::uintmax_t source_bytes = 0;
  for (const auto& file : files) source_bytes += fs::file_size(file);

  const fs::path service_data = work.path() / "service";
  fs::create_directories(service_data);
  const auto added = loupewise::proofing::testing::run_command(
      {"add-user", "--data-dir", service_data.string(), "bench@example.com"}, "bench password\n");
  if (added.exit_code != 0) return std::fprintf(stderr, "add-user failed: %s\n", added.output.c_str()), 1;
  loupewise::proofing::testing::ChildService service(service_data);
  httplib::Client client("127.0.0.1", service.port());
  auto session = client.Post("/api/desktop/session",
                             Json{{"email", "bench@example.com"}, {"password", "bench password"}}.dump(),
                             "application/json");
  if (!session || session->status != 200) return std::fprintf(stderr, "sign-in failed\n"), 1;
  const fs::path token_file = work.path() / "token";
  std::ofstream(token_file) << Json::parse(session->body)["accessToken"].get<std::string>() << "\n";

  const std::string base_url = "http://127.0.0.1:" + std::to_string(service.port());
  HeadlessProcess headless(LOUPEWISE_HEADLESS_BIN, work.path() / "app",
                           {"--proofing-url", base_url, "--proofing-token-file", token_file.string()});
  bool scanned = false;
  headless.on_event = [&](const std::string& line) {
    if (line.find("\"scan://completed\"") != std::string::npos) scanned = true;
  };
  headless.queue_pick((work.path() / "photos").string());
  const std::string folder_id = headless.request("select_library_folder", Json::object())["id"];
  headless.request("start_folder_scan", {{"folderId", folder_id}});
  wait_for(headless, scanned, "scan://completed");
  headless.on_event = nullptr;

  const double service_cpu_start = process_seconds(service.pid());
  const double core_cpu_start = process_seconds(headless.pid());
  const auto start = std::chrono::steady_clock::now();
  const Json result = headless.request(
      "proofing_upload_folder", {{"folderId", folder_id}, {"projectName", "Bench"}, {"selectionLimit", 1}});
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double service_cpu = process_seconds(service.pid()) - service_cpu_start;
  const double core_cpu = process_seconds(headless.pid()) - core_cpu_start;

  const double n = double(files.size());
  const int uploaded = result["uploaded"].get<int>();
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("%zu photos (%.1f MB on average) published through proofing_upload_folder in %.2f s: %d uploaded, "
              "%d skipped; load average %.2f %.2f %.2f on %ld processors\n",
              files.size(), source_bytes / 1e6 / n, seconds, uploaded, result["skipped"].get<int>(), load[0], load[1],
              load[2], sysconf(_SC_NPROCESSORS_ONLN));
  std::printf("processor time per photo (ms): core %.0f, service %.0f\n", core_cpu * 1000 / n, service_cpu * 1000 / n);
  std::printf("%.1f photos/s (target 18.6)\n", n / seconds);
  return uploaded == int(files.size()) ? 0 : 1;
}
