// One ingest through loupewise-headless, driven as the page drives it: the
// folder the first file lands in is added to the library and scanned, and
// scanned again as more files land (one scan at a time, one more after it
// when files landed meanwhile). Prints `first photo after first file: … ms`,
// the time from the first file's "ingest://file" event to that photo's
// "preview://ready", and `copied: N` from start_ingest's answer.
// Usage: ingest_first_photo HEADLESS DATA_DIR SOURCE LABEL DESTINATION BACKUP
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "headless_process.h"

using loupewise::bench::HeadlessProcess;
using loupewise::bench::Json;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: ingest_first_photo HEADLESS DATA_DIR SOURCE LABEL DESTINATION BACKUP\n");
    return 2;
  }
  HeadlessProcess headless(argv[1], argv[2]);
  const Json options = {{"sources", Json::array({{{"path", argv[3]}, {"label", argv[4]}}})},
                        {"destination", argv[5]},
                        {"backup", argv[6]},
                        {"jobName", "Bench"}};
  const long ingest = headless.send("start_ingest", {{"options", options}});

  std::optional<Clock::time_point> first_landed;
  std::string first_path;
  std::string folder_id;
  long import = -1, scan = -1, window = -1;
  bool scan_again = false;
  std::string first_asset;
  std::map<std::string, Clock::time_point> ready;  // by asset id
  std::optional<double> first_photo_ms;
  bool first_failed = false;  // its preview could not be made
  std::optional<Json> answer;

  const auto start_scan = [&] {
    scan_again = false;
    scan = headless.send("start_folder_scan", {{"folderId", folder_id}});
  };
  const auto note_first_photo = [&] {
    if (first_photo_ms || first_asset.empty() || !ready.contains(first_asset)) return;
    first_photo_ms = std::chrono::duration<double, std::milli>(ready[first_asset] - *first_landed).count();
  };

  while (!answer || !(first_photo_ms || first_failed)) {
    const std::string text = headless.next_line();
    if (text.empty()) break;  // the child ended
    const Clock::time_point now = Clock::now();
    const Json line = Json::parse(text, nullptr, false);
    if (line.is_discarded()) continue;
    if (line.contains("event")) {
      const std::string event = line["event"];
      if (event == "ingest://file") {
        if (!first_landed) {
          first_landed = now;
          first_path = line["payload"]["path"];
          import = headless.send("import_library_folder",
                                 {{"path", first_path.substr(0, first_path.find_last_of('/'))}});
        } else if (!folder_id.empty()) {
          if (scan >= 0) scan_again = true;
          else start_scan();
        }
      } else if (event == "preview://ready") {
        ready.emplace(line["payload"]["asset_id"], now);
        note_first_photo();
      } else if (event == "preview://failed" && line["payload"]["asset_id"] == first_asset) {
        std::fprintf(stderr, "the first photo's preview failed: %s\n", line["payload"].dump().c_str());
        first_failed = true;
      }
      continue;
    }
    const long id = line.value("id", -1L);
    if (!line.contains("ok")) {
      std::fprintf(stderr, "request %ld failed: %s\n", id, text.c_str());
      if (id == ingest || id == import) return 1;
    }
    if (id == ingest) {
      answer = line["ok"];
      if (!first_landed) break;
    } else if (id == import) {
      folder_id = line["ok"]["id"];
      start_scan();
    } else if (id == scan) {
      scan = -1;
      if (first_asset.empty() && window < 0)
        window = headless.send("get_assets_window", {{"folderId", folder_id}, {"filter", "all"}, {"offset", 0}, {"limit", 10000}});
      if (scan_again) start_scan();
    } else if (id == window) {
      window = -1;
      for (const Json& asset : line["ok"])
        if (asset["absolutePath"] == first_path) first_asset = asset["id"];
      note_first_photo();
    }
  }
  if (first_photo_ms) std::printf("first photo after first file: %.0f ms\n", *first_photo_ms);
  else std::printf("first photo after first file: none (no preview of the first file)\n");
  std::printf("copied: %d\n", answer ? answer->value("copied", 0) : 0);
  return answer ? 0 : 1;
}
