// loupewise-headless: the Loupewise back end behind JSON lines on standard
// input and output, for scripts, integration tests and benchmarks.
#include <cstdio>
#include <cstring>
#include <iostream>

#include "app/logging.h"
#include "app/paths.h"
#include "app/version.h"
#include "assembly/startup.h"
#include "headless_host.h"

namespace {
constexpr const char* kUsage =
    "usage: loupewise-headless [--data-dir DIR] [--proofing-url URL --proofing-token-file FILE]\n"
    "       loupewise-headless --version | --help\n"
    "Runs the Loupewise back end without a window. DIR is the app data\n"
    "directory (default: $XDG_DATA_HOME/com.loupewise.app).\n"
    "Standard input: one request per line, {\"id\":1,\"cmd\":\"list_folders\",\"args\":{}},\n"
    "or a folder-picker answer queued for later, {\"pick\":\"/dir\"}, {\"pick\":null}\n"
    "or {\"pick\":\"interrupted\"}. Standard output: answers and events as JSON\n"
    "lines. Log lines go to standard error.\n"
    "The proofing commands talk to the service at URL with the access token\n"
    "read from the first line of FILE (read again when the token is refused).\n";
}

int main(int argc, char** argv) {
  std::filesystem::path data_dir = loupewise::default_app_data_dir();
  loupewise::HeadlessProofing proofing;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--data-dir") == 0 && i + 1 < argc) {
      data_dir = std::filesystem::absolute(argv[++i]);
    } else if (std::strcmp(argv[i], "--proofing-url") == 0 && i + 1 < argc) {
      proofing.base_url = argv[++i];
    } else if (std::strcmp(argv[i], "--proofing-token-file") == 0 && i + 1 < argc) {
      proofing.token_file = std::filesystem::absolute(argv[++i]);
    } else if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("loupewise-headless %s\n", loupewise::kVersion);
      return 0;
    } else {
      const bool asked = std::strcmp(argv[i], "--help") == 0;
      std::fputs(kUsage, asked ? stdout : stderr);
      return asked ? 0 : 2;
    }
  }

  std::ios::sync_with_stdio(false);
  // Answers are written by worker threads under the writer's lock; reading a
  // request must not flush standard output behind that lock's back.
  std::cin.tie(nullptr);
  loupewise::log::init(stderr);
  loupewise::LineWriter out(std::cout);
  loupewise::HeadlessHost host(data_dir, out, proofing);
  auto core = loupewise::start_core(host);
  if (!core) {
    std::fprintf(stderr, "%s\n", core.error().c_str());
    return 1;
  }
  loupewise::run_headless(std::cin, out, host, *core->dispatcher);
  loupewise::log_exit();
  return 0;
}
