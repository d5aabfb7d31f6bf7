#include "analysis/analysis_test_support.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>

namespace loupewise::analysis::testing {

Grey grey_of(int width, int height, const std::function<double(int, int)>& value) {
  Grey grey{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      grey.value[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::uint8_t>(std::clamp(std::lround(value(x, y)), 0L, 255L));
  return grey;
}

Picture picture_of(int width, int height, const std::function<double(int, int)>& value) {
  Grey grey = grey_of(width, height, value);
  Picture picture{width, height, std::vector<std::uint8_t>(grey.value.size() * 3)};
  for (std::size_t i = 0; i < grey.value.size(); ++i)
    picture.rgb[i * 3] = picture.rgb[i * 3 + 1] = picture.rgb[i * 3 + 2] = grey.value[i];
  return picture;
}

double checkerboard(int x, int y, int cell, int dx, int dy) {
  return (((x + dx) / cell + (y + dy) / cell) % 2) ? 200.0 : 40.0;
}

Grey gaussian_blur(const Grey& grey, double sigma) {
  const int radius = std::max(1, static_cast<int>(std::ceil(sigma * 3)));
  std::vector<double> kernel(2 * radius + 1);
  double total = 0;
  for (int i = -radius; i <= radius; ++i) total += kernel[i + radius] = std::exp(-i * i / (2 * sigma * sigma));
  for (double& k : kernel) k /= total;
  const int w = grey.width, h = grey.height;
  std::vector<double> across(grey.value.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double s = 0;
      for (int i = -radius; i <= radius; ++i) s += kernel[i + radius] * grey.at(std::clamp(x + i, 0, w - 1), y);
      across[static_cast<std::size_t>(y) * w + x] = s;
    }
  return grey_of(w, h, [&](int x, int y) {
    double s = 0;
    for (int i = -radius; i <= radius; ++i)
      s += kernel[i + radius] * across[static_cast<std::size_t>(std::clamp(y + i, 0, h - 1)) * w + x];
    return s;
  });
}

std::vector<std::uint8_t> encode_jpeg(const Picture& picture, int quality) {
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjCompress2(handle, picture.rgb.data(), picture.width, 0, picture.height, TJPF_RGB, &out, &size, TJSAMP_444,
              quality, 0);
  std::vector<std::uint8_t> bytes(out, out + size);
  tjFree(out);
  tjDestroy(handle);
  return bytes;
}

}  // namespace loupewise::analysis::testing
