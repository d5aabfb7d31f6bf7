#include "tests/jpeg_test_support.h"

#include <turbojpeg.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <vector>

#include <jpeglib.h>

namespace loupewise::proofing::testing {
namespace {

jpeg_scan_info scan(int Ss, int Se, int Ah, int Al) { return jpeg_scan_info{1, {0, 0, 0, 0}, Ss, Se, Ah, Al}; }

// DC first; AC bands up to 63 scans, else every coefficient at half
// precision and then refinements.
std::vector<jpeg_scan_info> scan_script(int scans) {
  if (scans < 2 || scans > 127) throw std::invalid_argument("scans must be 2 to 127");
  std::vector<jpeg_scan_info> script{scan(0, 0, 0, 0)};
  const int ac = scans - 1;
  if (ac <= 63) {
    for (int band = 0; band < ac; ++band) {
      int first = 1 + band * 63 / ac, last = (band + 1) * 63 / ac;
      script.push_back(scan(first, last, 0, 0));
    }
    return script;
  }
  for (int k = 1; k <= 63; ++k) script.push_back(scan(k, k, 0, 1));
  const int refinements = scans - 64;
  for (int k = 1; k < refinements; ++k) script.push_back(scan(k, k, 1, 0));
  script.push_back(scan(refinements, 63, 1, 0));
  return script;
}

// A JPEG compressed by libjpeg from rows `fill(row, y)` writes, with the
// settings `configure` makes after the defaults.
template <class Configure, class Fill>
std::string compress(int width, int height, int components, J_COLOR_SPACE space, Configure configure, Fill fill) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = space;
  jpeg_set_defaults(&info);
  configure(info);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(width) * components);
  while (info.next_scanline < info.image_height) {
    fill(row.data(), static_cast<int>(info.next_scanline));
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string jpeg(reinterpret_cast<const char*>(out), size);
  std::free(out);
  return jpeg;
}

}  // namespace

std::string make_jpeg(int width, int height, int seed, int noise) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
  std::mt19937 grain(static_cast<unsigned>(seed));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
      p[0] = static_cast<unsigned char>(x * 7 + seed * 31);
      p[1] = static_cast<unsigned char>(y * 5 + seed * 17);
      p[2] = static_cast<unsigned char>((x + y) * 3 + seed);
      if (noise > 0)
        for (int c = 0; c < 3; ++c) p[c] = static_cast<unsigned char>(p[c] + grain() % static_cast<unsigned>(noise));
    }
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjCompress2(handle, pixels.data(), width, 0, height, TJPF_RGB, &out, &size, TJSAMP_420, 85, 0);
  std::string jpeg(reinterpret_cast<const char*>(out), size);
  tjFree(out);
  tjDestroy(handle);
  return jpeg;
}

std::string make_progressive_jpeg(int width, int height, int scans, int quality) {
  auto script = scan_script(scans);
  return compress(
      width, height, 1, JCS_GRAYSCALE,
      [&](jpeg_compress_struct& info) {
        jpeg_set_quality(&info, quality, TRUE);
        info.scan_info = script.data();
        info.num_scans = static_cast<int>(script.size());
      },
      [&](unsigned char* row, int y) {
        for (int x = 0; x < width; ++x) row[x] = static_cast<unsigned char>((x * 13) ^ (y * 7));
      });
}

std::string make_progressive_colour_jpeg(int width, int height) {
  std::mt19937 grain(7);
  return compress(
      width, height, 3, JCS_RGB,
      [](jpeg_compress_struct& info) {
        jpeg_set_quality(&info, 70, TRUE);
        for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
        jpeg_simple_progression(&info);
      },
      [&](unsigned char* row, int y) {
        for (int x = 0; x < width * 3; ++x)
          row[x] = static_cast<unsigned char>((x / 21 + y / 5) * (x % 3 + 1) + grain() % 8);
      });
}

std::string with_declared_size(std::string jpeg, int width, int height) {
  for (std::size_t i = 2; i + 9 < jpeg.size();) {
    auto marker = static_cast<unsigned char>(jpeg[i + 1]);
    auto length = static_cast<std::size_t>(static_cast<unsigned char>(jpeg[i + 2]) << 8 |
                                           static_cast<unsigned char>(jpeg[i + 3]));
    if (marker >= 0xC0 && marker <= 0xC2) {
      jpeg[i + 5] = static_cast<char>(height >> 8);
      jpeg[i + 6] = static_cast<char>(height & 0xFF);
      jpeg[i + 7] = static_cast<char>(width >> 8);
      jpeg[i + 8] = static_cast<char>(width & 0xFF);
      return jpeg;
    }
    i += 2 + length;
  }
  throw std::invalid_argument("no frame header");
}

}  // namespace loupewise::proofing::testing
