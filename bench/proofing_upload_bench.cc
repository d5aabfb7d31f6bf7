// Publishing previews: N camera-sized JPEG previews made small enough for
// the proofing service through the shell's proof codec, with the attempts
// the page makes (screen size first, 0.92, then a bisection of the quality,
// then 0.85 smaller; at most 204800 bytes), and each uploaded to a real
// `loupewise-proofing serve` on a free loopback port with a temporary data
// folder, one after the other as the page does. Prints photos per second.
//
//   proofing_upload_bench FOLDER [--count 200] [--long-side 2048]
// FOLDER holds the previews, e.g. from
//   ../shared/tools/make_corpus.py FOLDER --count 200 --kinds jpg --preview 6000x4000
// Target on the 2-core machine: 10 photos per second or faster.
#include <httplib.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testing/temp_dir_test_support.h"
#include "tests/child_service_test_support.h"
#include "web/proof_rendition.h"

namespace {

using nlohmann::json;
using Steady = std::chrono::steady_clock;
namespace fs = std::filesystem;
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
};

// The page's attempts, each encoding a request to the codec as the asset
// scheme would answer it.
Compressed compress(ProofRenderer& renderer, const std::string& id, const std::string& data) {
  Compressed out;
  if (!data.empty() && data.size() <= kLimit) return {data, 0};
  auto [w0, h0] = jpeg_size(data);
  const double scale = std::min(1.0, double(start_long_side) / std::max(w0, h0));
  long width = std::max(1L, std::lround(w0 * scale));
  long height = std::max(1L, std::lround(h0 * scale));
  auto encode = [&](long w, long h, double quality) {
    ++out.encodes;
    const int level = std::clamp(int(std::lround(quality * 100)), 1, 100);
    auto made = renderer.render({id, int(std::max(w, h)), level});
    if (!made) {
      std::fprintf(stderr, "codec failed: %s\n", made.error().c_str());
      std::exit(1);
    }
    return *made;
  };
  std::string best;
  for (int attempt = 0; attempt < 8; ++attempt) {
    std::string result = encode(width, height, 0.92);
    if (result.size() > kLimit) {
      double low = 0.35, high = 0.92;
      std::string fitting, last = result;
      for (int step = 0; step < 8; ++step) {
        const double middle = (low + high) / 2;
        last = encode(width, height, middle);
        if (last.size() <= kLimit) fitting = last, low = middle;
        else high = middle;
      }
      if (!fitting.empty()) result = fitting;
      else {
        std::string lowest = encode(width, height, 0.3);
        result = lowest.size() < last.size() ? lowest : last;
      }
    }
    if (best.empty() || result.size() < best.size()) best = result;
    if (result.size() <= kLimit) return {result, out.encodes};
    width = std::lround(width * 0.85);
    height = std::lround(height * 0.85);
    if (width < 320 || height < 320) break;
  }
  return {best, out.encodes};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return std::fprintf(stderr, "usage: proofing_upload_bench FOLDER [--count N]\n"), 2;
  int count = 200;
  for (int i = 2; i + 1 < argc; ++i)
    if (std::string(argv[i]) == "--count") count = std::max(1, std::atoi(argv[++i]));
    else if (std::string(argv[i]) == "--long-side") start_long_side = std::max(320, std::atoi(argv[++i]));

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

  std::size_t largest = 0, total_bytes = 0, source_bytes = 0;
  int encodes = 0;
  const auto start = Steady::now();
  const std::clock_t cpu_start = std::clock();
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string bytes = read_file(files[i]);
    source_bytes += bytes.size();
    Compressed made = compress(renderer, std::to_string(i), bytes);
    encodes += made.encodes;
    largest = std::max(largest, made.bytes.size());
    total_bytes += made.bytes.size();
    const std::string name = files[i].stem().string() + ".jpg";
    httplib::MultipartFormDataItems items = {{"file", made.bytes, name, "image/jpeg"}, {"originalFileName", name, "", ""}};
    auto up = client.Post(photos, auth, items);
    if (!up || (up->status != 201 && up->status != 200))
      return std::fprintf(stderr, "upload %zu failed: %d\n", i, up ? up->status : 0), 1;
  }
  const double seconds = std::chrono::duration<double>(Steady::now() - start).count();
  const double cpu = double(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  const auto [w, h] = jpeg_size(read_file(files[0]));
  std::printf("%zu previews of %dx%d (%.1f MB on average) compressed and uploaded in %.2f s\n", files.size(), w, h,
              source_bytes / 1e6 / files.size(), seconds);
  std::printf("processor time of the compression and upload side: %.0f ms per photo\n", cpu * 1000 / files.size());
  std::printf("%.1f photos/s (target 10), %.1f encodes per photo, %.0f KB on average, largest %zu bytes (limit %zu)\n",
              files.size() / seconds, double(encodes) / files.size(), total_bytes / 1024.0 / files.size(), largest,
              kLimit);
  return largest <= kLimit ? 0 : 1;
}
