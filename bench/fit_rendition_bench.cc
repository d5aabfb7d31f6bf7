// The viewer's renditions: each preview made to fit the viewer through the
// asset scheme's rendition path (read, scaled decode, resample, turn,
// encode), with an empty cache each time, as a step to a new photo finds it.
// Prints the median, p95 and worst time per photo, processor time included.
//
//   fit_rendition_bench [--fit 1664x1088] PREVIEW...
// e.g. the previews of a folder of ../shared/tools/make_corpus.py
//   … --kinds jpg --preview 6000x4000; bench-stepping.js runs it on the
// previews it stepped through, at the viewer's size.
// Target: under 30 ms per 24-MP preview.
#include <QCoreApplication>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "web/fit_rendition.h"
#include "web/url_schemes.h"

namespace {

using Steady = std::chrono::steady_clock;
using loupewise::shell::AssetAnswer;
using loupewise::shell::RenditionCache;

double cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double at(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p / 100 * values.size()))];
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::string fit_text = "1664x1088";
  std::vector<QString> previews;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--fit" && i + 1 < argc) fit_text = argv[++i];
    else previews.push_back(QString::fromLocal8Bit(argv[i]));
  }
  const auto fit = loupewise::shell::fit_request_of(QUrl(QString::fromStdString("asset://localhost/a?fit=" + fit_text)));
  if (previews.empty() || !fit || !*fit) {
    std::fprintf(stderr, "usage: fit_rendition_bench [--fit WxH] PREVIEW...\n");
    return 2;
  }
  std::vector<double> wall, cpu;
  std::size_t bytes = 0;
  for (const QString& path : previews) {
    RenditionCache cache;
    const double cpu_start = cpu_ms();
    const auto start = Steady::now();
    AssetAnswer answer = loupewise::shell::answer_fitted_asset(cache, path, *fit);
    wall.push_back(std::chrono::duration<double, std::milli>(Steady::now() - start).count());
    cpu.push_back(cpu_ms() - cpu_start);
    if (!answer.body) {
      std::fprintf(stderr, "%s: no rendition (error %d)\n", path.toLocal8Bit().constData(), int(answer.error));
      return 1;
    }
    bytes += static_cast<std::size_t>(answer.body->size());
  }
  std::printf("Rendition time per photo at fit %s over %zu previews (read, decode, scale, encode; target < 30 ms): "
              "p50 %.1f ms, p95 %.1f ms, worst %.1f ms; processor p50 %.1f ms; %.0f KB each on average\n",
              fit_text.c_str(), previews.size(), at(wall, 50), at(wall, 95), at(wall, 100), at(cpu, 50),
              bytes / 1024.0 / previews.size());
  return 0;
}
