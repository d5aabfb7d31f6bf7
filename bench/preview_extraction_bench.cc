// Extracts the embedded preview of every file given, one after the other
// on one thread, as a preview worker does (extraction, then the preview
// written whole into OUT_DIR), and prints the time extraction took, the time
// with the writes, and the memory the process needed beyond its start.
//
//   preview_extraction_bench OUT_DIR FILE...
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "preview/extractor.h"

namespace {

// Peak resident memory so far, in bytes.
long peak_rss() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss * 1024L;
}

// Current anonymous (heap and stack) memory, in bytes.
long anon_rss() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "RssAnon:") {
      status >> value;
      return value * 1024L;
    }
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: preview_extraction_bench OUT_DIR FILE...\n", stderr);
    return 2;
  }
  const std::filesystem::path out_dir = argv[1];
  std::filesystem::create_directories(out_dir);
  const long start_peak = peak_rss();
  long anon_peak = 0;
  std::size_t largest_preview = 0, total_bytes = 0;
  int failures = 0;
  using Clock = std::chrono::steady_clock;
  Clock::duration extracting{}, writing{};
  for (int i = 2; i < argc; ++i) {
    auto t0 = Clock::now();
    auto jpeg = loupewise::preview::extract_embedded_jpeg(argv[i]);
    auto t1 = Clock::now();
    extracting += t1 - t0;
    if (!jpeg) {
      std::fprintf(stderr, "%s: %s\n", argv[i], jpeg.error().c_str());
      ++failures;
      continue;
    }
    const auto& bytes = *jpeg;
    std::ofstream(out_dir / (std::filesystem::path(argv[i]).stem().string() + ".jpg"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    writing += Clock::now() - t1;
    largest_preview = std::max(largest_preview, bytes.size());
    total_bytes += bytes.size();
    anon_peak = std::max(anon_peak, anon_rss());
  }
  auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  std::printf("ours: %.3f s for %d files (%zu preview bytes, %d failures)\n", seconds(extracting), argc - 2,
              total_bytes, failures);
  std::printf("ours+write: %.3f s (extraction and the previews written out)\n", seconds(extracting + writing));
  std::printf("memory: peak resident +%.1f MiB over start, anonymous peak %.1f MiB, largest preview %.1f MiB\n",
              (peak_rss() - start_peak) / 1048576.0, anon_peak / 1048576.0, largest_preview / 1048576.0);
  return failures ? 1 : 0;
}
