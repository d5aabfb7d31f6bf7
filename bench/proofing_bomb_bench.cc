// Hostile uploads against a real `loupewise-proofing serve` (a fresh process
// per file, on a free loopback port with a temporary data folder): the
// largest pictures and the most scans the service accepts, and the bombs it
// must refuse from their header or at the scan cap. For each file it prints
// the answer, the wall time, the service's processor time for the upload and
// the process's peak resident memory.
//
//   proofing_bomb_bench
// Target: any single upload under 200 MB of peak memory and 2 s of processor time.
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "testing/temp_dir_test_support.h"
#include "tests/child_service_test_support.h"
#include "tests/jpeg_test_support.h"

namespace {

using nlohmann::json;
using namespace loupewise::proofing::testing;

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Processor seconds the process has used.
double cpu_seconds(pid_t pid) {
  auto stat = read_text("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i)
    if (i >= 14) ticks += std::stol(field);
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Peak resident memory of the process in MB.
double peak_mb(pid_t pid) {
  auto status = read_text("/proc/" + std::to_string(pid) + "/status");
  auto at = status.find("VmHWM:");
  return at == std::string::npos ? 0 : std::stod(status.substr(at + 6)) / 1024.0;
}

void upload_once(const char* name, const std::string& jpeg) {
  loupewise::testing::TempDir data;
  auto added = run_command({"add-user", "--data-dir", data.path().string(), "ana@example.com"}, "correct horse\n");
  if (added.exit_code != 0) return (void)std::printf("%s: add-user failed\n", name);
  ChildService service(data.path());
  httplib::Client client("127.0.0.1", service.port());
  client.set_read_timeout(60, 0);
  auto session = client.Post("/api/desktop/session",
                             json{{"email", "ana@example.com"}, {"password", "correct horse"}}.dump(),
                             "application/json");
  httplib::Headers auth{{"Authorization", "Bearer " + json::parse(session->body)["accessToken"].get<std::string>()}};
  auto project = client.Post("/api/desktop/projects", auth, json{{"name", "Bombs"}, {"selectionLimit", 1}}.dump(),
                             "application/json");
  auto path = "/api/desktop/projects/" + json::parse(project->body)["project"]["id"].get<std::string>() + "/photos";
  httplib::MultipartFormDataItems items{{"file", jpeg, "p.jpg", "image/jpeg"}, {"originalFileName", "p.jpg", "", ""}};
  double cpu_before = cpu_seconds(service.pid());
  auto started = std::chrono::steady_clock::now();
  auto answer = client.Post(path, auth, items);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%-48s %5.2f MB  %d  %6.3f s wall  %6.3f s cpu  %6.1f MB peak\n", name, jpeg.size() / 1048576.0,
              answer ? answer->status : 0, wall, cpu_seconds(service.pid()) - cpu_before, peak_mb(service.pid()));
}

}  // namespace

int main() {
  std::printf("%-48s %8s  %s\n", "upload", "size", "answer");
  upload_once("18000 x 18000 progressive (header)", with_declared_size(make_progressive_jpeg(64, 64, 6), 18000, 18000));
  upload_once("90 scans, 2048 x 2048 grey", make_progressive_jpeg(2048, 2048, 90));
  upload_once("32 scans, 4096 x 3900 grey (the most allowed)", make_progressive_jpeg(4096, 3900, 32, 30));
  upload_once("progressive 4:4:4 colour, 4096 x 3900", make_progressive_colour_jpeg(4096, 3900));
  upload_once("baseline 4096 x 3900", make_jpeg(4096, 3900, 1, 3));
  return 0;
}
