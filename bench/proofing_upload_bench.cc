// Publishing previews: N camera-sized JPEG previews made small enough for
// the proofing service through the shell's proof codec, with the attempts
// the page makes (screen size first, 0.92, then the highest fitting quality
// found from size predictions, then 0.85 smaller; at most 204800 bytes), and
// each uploaded to a real `loupewise-proofing serve` on a free loopback port
// with a temporary data folder, the next two photos made small side by side
// while one uploads, as the page does. Prints photos per second and where the time goes.
//
//   proofing_upload_bench FOLDER [--count 200] [--long-side 2048] [--serial] [--bisect]
// FOLDER holds the previews, e.g. from
//   ../shared/tools/make_corpus.py FOLDER --count 200 --kinds jpg --preview 6000x4000
// --serial uploads one after the other without compressing ahead; --bisect
// searches the quality by halving [0.35, 0.92] eight times, as before.
// Target on the 2-core machine: 10 photos per second or faster.
#include <httplib.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <ctime>
#include <filesystem>
#include <future>
#include <optional>
#include <sstream>
#include <unistd.h>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testing/temp_dir_test_support.h"
#include "tests/child_service_test_support.h"
#include "service/jpeg_check.h"
#include "service/thumbnail.h"
#include "preview/jpeg_rendition.h"
#include "web/proof_rendition.h"

namespace {

using nlohmann::json;
using Steady = std::chrono::steady_clock;
namespace fs = std::filesystem;
using loupewise::preview::decode_scaled;
using loupewise::preview::encode_jpeg;
using loupewise::preview::Picture;
using loupewise::shell::ProofRenderer;

constexpr std::size_t kLimit = 204800;
int start_long_side = 2048;  // the page's starting size (shellCodec.ts)

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(fs::file_size(path), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::pair<int, int> jpeg_size(const std::string& jpeg) {
  tjhandle handle = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), &width, &height,
                      &subsampling, &colorspace);
  tjDestroy(handle);
  return {width, height};
}

struct Compressed {
  std::string bytes;
  int encodes = 0;
  std::vector<int> levels;  // the qualities encoded, in order
  double read_ms = 0, compress_ms = 0;
};

bool bisect = false;  // the attempts' earlier quality search, for comparison

// The quantisation scale libjpeg applies at a quality level (percent).
double quant_scale(double level) { return level < 50 ? 5000 / level : 200 - 2 * level; }
double level_of_scale(double scale) { return scale > 100 ? 5000 / scale : (200 - scale) / 2; }

// The level whose size is predicted to meet `limit`, from the sizes seen
// (log bytes linear in the log of the quantisation scale), as the page's
// compressPreview.ts predicts it.
double predicted_level(std::optional<std::pair<int, std::size_t>> fit, std::pair<int, std::size_t> over,
                       std::size_t limit) {
  constexpr double kSlope = -0.66;  // d ln(bytes) / d ln(scale) of typical photos
  const double x2 = std::log(quant_scale(over.first)), y2 = std::log(double(over.second));
  double slope = kSlope;
  if (fit) {
    const double x1 = std::log(quant_scale(fit->first)), y1 = std::log(double(fit->second));
    if (x1 != x2 && y1 != y2) slope = (y1 - y2) / (x1 - x2);
  }
  return level_of_scale(std::exp(x2 + (std::log(double(limit)) - y2) / slope));
}

// The page's attempts, each encoding a request to the codec as the asset
// scheme would answer it.
Compressed compress(ProofRenderer& renderer, const std::string& id, const std::string& data) {
  Compressed out;
  if (!data.empty() && data.size() <= kLimit) return {data, 0};
  auto [w0, h0] = jpeg_size(data);
  const double scale = std::min(1.0, double(start_long_side) / std::max(w0, h0));
  long width = std::max(1L, std::lround(w0 * scale));
  long height = std::max(1L, std::lround(h0 * scale));
  auto encode = [&](long w, long h, int level) {
    ++out.encodes;
    out.levels.push_back(level);
    auto made = renderer.render({id, int(std::max(w, h)), std::clamp(level, 1, 100)});
    if (!made) {
      std::fprintf(stderr, "codec failed: %s\n", made.error().c_str());
      std::exit(1);
    }
    return *made;
  };
  auto encode_at = [&](long w, long h, double quality) { return encode(w, h, int(std::lround(quality * 100))); };
  auto within_by_bisection = [&](long w, long h) {
    std::string result = encode_at(w, h, 0.92);
    if (result.size() <= kLimit) return result;
    double low = 0.35, high = 0.92;
    std::string fitting, last = result;
    for (int step = 0; step < 8; ++step) {
      const double middle = (low + high) / 2;
      last = encode_at(w, h, middle);
      if (last.size() <= kLimit) fitting = last, low = middle;
      else high = middle;
    }
    if (!fitting.empty()) return fitting;
    std::string lowest = encode_at(w, h, 0.3);
    return lowest.size() < last.size() ? lowest : last;
  };
  // The highest whole level from 35 to 92 that fits, found from predictions.
  auto within_by_prediction = [&](long w, long h) {
    std::string first = encode(w, h, 92);
    if (first.size() <= kLimit) return first;
    std::optional<std::pair<int, std::size_t>> fit;
    std::string fit_bytes;
    std::pair<int, std::size_t> over{92, first.size()};
    std::string over_bytes = first;
    int previous_span = 1000;
    bool predicted = false;
    for (;;) {
      const int lowest = fit ? fit->first + 1 : 35;
      if (lowest >= over.first) break;
      const int remaining = over.first - lowest;
      const bool predict = !(predicted && remaining * 2 > previous_span);
      previous_span = remaining;
      predicted = predict;
      const double guess = predict ? std::floor(predicted_level(fit, over, kLimit)) : (lowest + over.first - 1) / 2;
      const int level = std::clamp(std::isfinite(guess) ? int(guess) : lowest, lowest, over.first - 1);
      std::string made = encode(w, h, level);
      if (made.size() <= kLimit) fit = {level, made.size()}, fit_bytes = std::move(made);
      else over = {level, made.size()}, over_bytes = std::move(made);
    }
    if (fit) return fit_bytes;
    std::string lowest = encode(w, h, 30);
    return lowest.size() < over_bytes.size() ? lowest : over_bytes;
  };
  std::string best;
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string result = bisect ? within_by_bisection(width, height) : within_by_prediction(width, height);
    if (best.empty() || result.size() < best.size()) best = result;
    if (result.size() <= kLimit) return {result, out.encodes, out.levels};
    width = std::lround(width * 0.85);
    height = std::lround(height * 0.85);
    if (width < 320 || height < 320) break;
  }
  return {best, out.encodes, out.levels};
}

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

double ms_since(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// The average of `runs` calls of `work`, in milliseconds.
template <typename Work>
double average_ms(int runs, Work work) {
  const auto start = Steady::now();
  for (int i = 0; i < runs; ++i) work(i);
  return ms_since(start) / runs;
}

// The pieces of one photo's work timed apart, on the first few photos:
// reading, decoding to the starting size, one encode, and the service's
// own checks of an uploaded photo (validation and its grid picture).
void print_pieces(const std::vector<fs::path>& files) {
  const int runs = int(std::min<std::size_t>(files.size(), 5));
  std::vector<std::string> sources(runs);
  std::vector<Picture> pictures(runs);
  const double read = average_ms(runs, [&](int i) { sources[i] = read_file(files[i]); });
  const double decode = average_ms(runs, [&](int i) { pictures[i] = *decode_scaled(sources[i], start_long_side); });
  std::string proof;
  const double encode92 = average_ms(runs, [&](int i) { proof = *encode_jpeg(pictures[i], 92); });
  const double encode60 = average_ms(runs, [&](int i) { proof = *encode_jpeg(pictures[i], 60); });
  const double check = average_ms(runs, [&](int) { (void)loupewise::proofing::check_jpeg(proof); });
  const double thumb = average_ms(runs, [&](int) { (void)loupewise::proofing::make_thumbnail(proof); });
  std::printf("pieces, each timed apart (ms): read %.1f, decode to %d px %.1f, encode at 92 %.1f, at 60 %.1f; "
              "service: validation %.1f, grid picture %.1f\n",
              read, start_long_side, decode, encode92, encode60, check, thumb);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    return std::fprintf(stderr, "usage: proofing_upload_bench FOLDER [--count N] [--long-side N] [--serial] [--bisect]\n"), 2;
  int count = 200;
  bool serial = false;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--count" && i + 1 < argc) count = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--long-side" && i + 1 < argc) start_long_side = std::max(320, std::atoi(argv[++i]));
    else if (arg == "--serial") serial = true;
    else if (arg == "--bisect") bisect = true;
  }

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(argv[1])) {
    const auto ext = entry.path().extension().string();
    if (entry.is_regular_file() && (ext == ".jpg" || ext == ".JPG")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  if (files.empty()) return std::fprintf(stderr, "no JPEG previews in %s\n", argv[1]), 1;
  if (int(files.size()) > count) files.resize(count);

  loupewise::testing::TempDir data;
  const auto added = loupewise::proofing::testing::run_command(
      {"add-user", "--data-dir", data.path().string(), "bench@example.com"}, "bench password\n");
  if (added.exit_code != 0) return std::fprintf(stderr, "add-user failed: %s\n", added.output.c_str()), 1;
  loupewise::proofing::testing::ChildService service(data.path());
  httplib::Client client("127.0.0.1", service.port());
  client.set_keep_alive(true);
  client.set_read_timeout(60, 0);
  auto session = client.Post("/api/desktop/session",
                             json{{"email", "bench@example.com"}, {"password", "bench password"}}.dump(),
                             "application/json");
  if (!session || session->status != 200) return std::fprintf(stderr, "sign-in failed\n"), 1;
  const httplib::Headers auth{{"Authorization", "Bearer " + json::parse(session->body)["accessToken"].get<std::string>()}};
  auto created = client.Post("/api/desktop/projects", auth,
                             json{{"name", "Bench"}, {"selectionLimit", 1}, {"sourceFolderPath", argv[1]},
                                  {"sourceFolderId", "bench"}}
                                 .dump(),
                             "application/json");
  if (!created || created->status != 201) return std::fprintf(stderr, "project failed\n"), 1;
  const std::string photos = "/api/desktop/projects/" + json::parse(created->body)["project"]["id"].get<std::string>() + "/photos";

  std::map<std::string, std::string> paths;
  for (std::size_t i = 0; i < files.size(); ++i) paths[std::to_string(i)] = files[i].string();
  ProofRenderer renderer([&paths](const std::string& id) -> std::expected<std::string, std::string> {
    return paths.at(id);
  });

  // One photo read and made small, as the page does before its upload.
  auto prepare = [&](std::size_t i) {
    const auto read_start = Steady::now();
    const std::string bytes = read_file(files[i]);
    const double read_ms = ms_since(read_start);
    const auto compress_start = Steady::now();
    Compressed made = compress(renderer, std::to_string(i), bytes);
    made.read_ms = read_ms;
    made.compress_ms = ms_since(compress_start);
    return std::make_pair(made, bytes.size());
  };

  std::size_t largest = 0, total_bytes = 0, source_bytes = 0;
  int encodes = 0;
  double read_ms = 0, compress_ms = 0, upload_ms = 0, waited_ms = 0;
  std::map<std::string, int> level_paths;
  const double service_cpu_start = process_seconds(service.pid());
  const auto start = Steady::now();
  const std::clock_t cpu_start = std::clock();
  // As the page does, the next two photos are made small, side by side,
  // while one uploads: two workers that live through the run, as the
  // shell's do, each taking the next photo while fewer than two wait.
  constexpr std::size_t kAhead = 2;
  using Prepared = std::pair<Compressed, std::size_t>;
  std::vector<std::promise<Prepared>> prepared(files.size());
  std::mutex queue_mutex;
  std::condition_variable queue_changed;
  std::size_t taken = 0, consumed = 0;
  auto work = [&] {
    for (;;) {
      std::size_t i = 0;
      {
        std::unique_lock lock(queue_mutex);
        queue_changed.wait(lock, [&] { return taken >= files.size() || taken < consumed + kAhead; });
        if (taken >= files.size()) return;
        i = taken++;
      }
      prepared[i].set_value(prepare(i));
    }
  };
  std::vector<std::jthread> workers;
  for (std::size_t k = 0; !serial && k < kAhead; ++k) workers.emplace_back(work);
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto wait_start = Steady::now();
    auto [made, source_size] = serial ? prepare(i) : prepared[i].get_future().get();
    if (!serial) {
      waited_ms += ms_since(wait_start);
      {
        std::lock_guard lock(queue_mutex);
        consumed = i + 1;
      }
      queue_changed.notify_all();
    }
    source_bytes += source_size;
    encodes += made.encodes;
    read_ms += made.read_ms;
    compress_ms += made.compress_ms;
    std::string levels;
    for (int level : made.levels) levels += (levels.empty() ? "" : " ") + std::to_string(level);
    ++level_paths[levels];
    largest = std::max(largest, made.bytes.size());
    total_bytes += made.bytes.size();
    const std::string name = files[i].stem().string() + ".jpg";
    httplib::MultipartFormDataItems items = {{"file", made.bytes, name, "image/jpeg"}, {"originalFileName", name, "", ""}};
    const auto upload_start = Steady::now();
    auto up = client.Post(photos, auth, items);
    upload_ms += ms_since(upload_start);
    if (!up || (up->status != 201 && up->status != 200))
      return std::fprintf(stderr, "upload %zu failed: %d\n", i, up ? up->status : 0), 1;
  }
  const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
  const double cpu = double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  const double service_cpu = process_seconds(service.pid()) - service_cpu_start;
  const auto [w, h] = jpeg_size(read_file(files[0]));
  const double n = double(files.size());
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("%zu previews of %dx%d (%.1f MB on average) compressed and uploaded in %.2f s, %s, quality %s; "
              "load average %.2f %.2f %.2f\n",
              files.size(), w, h, source_bytes / 1e6 / n, seconds, serial ? "one at a time" : "two compressed while one uploads",
              bisect ? "bisected" : "predicted", load[0], load[1], load[2]);
  std::printf("per photo (ms): read %.1f, compression %.1f (%.1f encodes), upload request %.1f (service processor "
              "time %.1f), waited for the next compression %.1f\n",
              read_ms / n, compress_ms / n, encodes / n, upload_ms / n, service_cpu * 1000 / n, waited_ms / n);
  std::printf("processor time per photo (ms): compression and upload side %.0f, service %.0f\n", cpu * 1000 / n,
              service_cpu * 1000 / n);
  for (const auto& [levels, times] : level_paths)
    std::printf("qualities encoded %s: %d photos\n", levels.c_str(), times);
  print_pieces(files);
  std::printf("%.1f photos/s (target 10), %.0f KB on average, largest %zu bytes (limit %zu)\n", n / seconds,
              total_bytes / 1024.0 / n, largest, kLimit);
  return largest <= kLimit ? 0 : 1;
}
