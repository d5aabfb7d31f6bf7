#include "web/jpeg_rendition.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace loupewise::shell {
namespace {

struct HandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct BufferFree {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

// The coarsest of 1/8, 1/4, 1/2 and 1 whose long side stays at least `long_side`.
int scale_denominator(int longest, int long_side) {
  for (int denominator : {8, 4, 2})
    if ((longest + denominator - 1) / denominator >= long_side) return denominator;
  return 1;
}

// One axis of a resample: for each target position, the two source
// positions and the weight of the second.
struct Taps {
  std::vector<int> first, second;
  std::vector<float> weight;
};

Taps taps_for(int from, int to) {
  Taps taps;
  taps.first.resize(to);
  taps.second.resize(to);
  taps.weight.resize(to);
  const double step = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    const double centre = std::clamp((i + 0.5) * step - 0.5, 0.0, static_cast<double>(from - 1));
    const int low = static_cast<int>(centre);
    taps.first[i] = low;
    taps.second[i] = std::min(low + 1, from - 1);
    taps.weight[i] = static_cast<float>(centre - low);
  }
  return taps;
}

// `source` resampled to `width` × `height`. Used after the scaled decode,
// so it shrinks by less than half: two taps per axis are enough.
Picture resample(const Picture& source, int width, int height) {
  if (source.width == width && source.height == height) return source;
  const Taps across = taps_for(source.width, width);
  const Taps down = taps_for(source.height, height);
  // Rows first, into a float buffer of the target width.
  std::vector<float> rows(static_cast<std::size_t>(source.height) * width * 3);
  for (int y = 0; y < source.height; ++y) {
    const std::uint8_t* in = &source.rgb[static_cast<std::size_t>(y) * source.width * 3];
    float* out = &rows[static_cast<std::size_t>(y) * width * 3];
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* a = in + across.first[x] * 3;
      const std::uint8_t* b = in + across.second[x] * 3;
      const float w = across.weight[x];
      for (int c = 0; c < 3; ++c) out[x * 3 + c] = a[c] + (b[c] - a[c]) * w;
    }
  }
  Picture target{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    const float* a = &rows[static_cast<std::size_t>(down.first[y]) * width * 3];
    const float* b = &rows[static_cast<std::size_t>(down.second[y]) * width * 3];
    const float w = down.weight[y];
    std::uint8_t* out = &target.rgb[static_cast<std::size_t>(y) * width * 3];
    for (int i = 0; i < width * 3; ++i) out[i] = static_cast<std::uint8_t>(std::lround(a[i] + (b[i] - a[i]) * w));
  }
  return target;
}

// `source` turned upright for the EXIF orientation 2 to 8.
Picture turned(const Picture& source, int orientation) {
  if (orientation < 2 || orientation > 8) return source;
  const bool swaps = orientation >= 5;
  Picture target{swaps ? source.height : source.width, swaps ? source.width : source.height, {}};
  target.rgb.resize(source.rgb.size());
  const int w = source.width, h = source.height;
  for (int y = 0; y < target.height; ++y) {
    for (int x = 0; x < target.width; ++x) {
      // The source pixel shown at (x, y) once the picture is upright.
      int sx = x, sy = y;
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x; sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y; sy = x; break;
        case 6: sx = y; sy = h - 1 - x; break;
        case 7: sx = w - 1 - y; sy = h - 1 - x; break;
        case 8: sx = w - 1 - y; sy = x; break;
      }
      const std::uint8_t* in = &source.rgb[(static_cast<std::size_t>(sy) * w + sx) * 3];
      std::uint8_t* out = &target.rgb[(static_cast<std::size_t>(y) * target.width + x) * 3];
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
    }
  }
  return target;
}

}  // namespace

std::expected<Picture, std::string> decode_scaled(std::string_view jpeg, int long_side, int orientation) {
  Handle decoder(tjInitDecompress());
  if (!decoder) return std::unexpected("The JPEG decoder is not available");
  auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
  const auto size = static_cast<unsigned long>(jpeg.size());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (jpeg.empty() || tjDecompressHeader3(decoder.get(), data, size, &width, &height, &subsampling, &colorspace) != 0)
    return std::unexpected("The file is not a readable JPEG");
  if (width <= 0 || height <= 0) return std::unexpected("The JPEG has no pixels");

  const int longest = std::max(width, height);
  const int wanted = std::clamp(long_side, 1, longest);
  const double ratio = static_cast<double>(wanted) / longest;
  const int target_width = std::max(1, static_cast<int>(std::lround(width * ratio)));
  const int target_height = std::max(1, static_cast<int>(std::lround(height * ratio)));

  const tjscalingfactor scale{1, scale_denominator(longest, wanted)};
  Picture decoded{TJSCALED(width, scale), TJSCALED(height, scale), {}};
  decoded.rgb.resize(static_cast<std::size_t>(decoded.width) * decoded.height * 3);
  if (tjDecompress2(decoder.get(), data, size, decoded.rgb.data(), decoded.width, 0, decoded.height, TJPF_RGB,
                    TJFLAG_FASTDCT) != 0 &&
      tjGetErrorCode(decoder.get()) == TJERR_FATAL)
    return std::unexpected(std::string("The JPEG is truncated or corrupt: ") + tjGetErrorStr2(decoder.get()));
  return turned(resample(decoded, target_width, target_height), orientation);
}

std::expected<std::string, std::string> encode_jpeg(const Picture& picture, int quality) {
  Handle encoder(tjInitCompress());
  if (!encoder) return std::unexpected("The JPEG encoder is not available");
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  const int failed = tjCompress2(encoder.get(), picture.rgb.data(), picture.width, 0, picture.height, TJPF_RGB, &out,
                                 &out_size, TJSAMP_420, std::clamp(quality, 1, 100), TJFLAG_FASTDCT);
  std::unique_ptr<unsigned char, BufferFree> owned(out);
  if (failed != 0) return std::unexpected(std::string("JPEG encode failed: ") + tjGetErrorStr2(encoder.get()));
  return std::string(reinterpret_cast<const char*>(out), out_size);
}

}  // namespace loupewise::shell
