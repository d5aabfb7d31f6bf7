#include "preview/jpeg_rendition.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace loupewise::preview {
namespace {

struct HandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct BufferFree {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

constexpr std::size_t kKeptDecodeBytes = 48u * 1024 * 1024;

// The coarsest of libjpeg-turbo's scaling factors (n/8) whose long side
// stays at least `long_side`: the fewer pixels decoded, the cheaper.
tjscalingfactor coarsest_scale(int longest, int long_side) {
  int count = 0;
  const tjscalingfactor* factors = tjGetScalingFactors(&count);
  tjscalingfactor best{1, 1};
  for (int i = 0; factors && i < count; ++i) {
    const tjscalingfactor& factor = factors[i];
    if (TJSCALED(longest, factor) >= long_side && factor.num * best.denom < best.num * factor.denom) best = factor;
  }
  return best;
}

// One axis of a resample: for each target position, the two source
// positions and the weight of the second, in 256ths.
struct Taps {
  std::vector<int> first, second;
  std::vector<std::uint32_t> weight;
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
    taps.weight[i] = static_cast<std::uint32_t>(std::lround((centre - low) * 256));
  }
  return taps;
}

// `source` resampled to `width` × `height`. Used after the scaled decode,
// so it shrinks by less than half: two taps per axis are enough. Integer
// weights, and only two source rows at a time resampled across, keep it a
// small part of a proof's cost.
Picture resample(const Picture& source, int width, int height) {
  const Taps across = taps_for(source.width, width);
  const Taps down = taps_for(source.height, height);
  const std::size_t row_values = static_cast<std::size_t>(width) * 3;
  // Source row `y` resampled across into `out`, in 256ths.
  auto across_row = [&](int y, std::vector<std::uint16_t>& out) {
    const std::uint8_t* in = &source.rgb[static_cast<std::size_t>(y) * source.width * 3];
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* a = in + across.first[x] * 3;
      const std::uint8_t* b = in + across.second[x] * 3;
      const std::uint32_t w = across.weight[x];
      for (int c = 0; c < 3; ++c) out[x * 3 + c] = static_cast<std::uint16_t>(a[c] * (256 - w) + b[c] * w);
    }
  };
  std::vector<std::uint16_t> upper(row_values), lower(row_values);
  int upper_row = -1, lower_row = -1;
  Picture target{width, height, std::vector<std::uint8_t>(row_values * height)};
  for (int y = 0; y < height; ++y) {
    if (upper_row != down.first[y]) {
      if (lower_row == down.first[y]) std::swap(upper, lower), std::swap(upper_row, lower_row);
      else across_row(upper_row = down.first[y], upper);
    }
    if (lower_row != down.second[y]) across_row(lower_row = down.second[y], lower);
    const std::uint32_t w = down.weight[y];
    std::uint8_t* out = &target.rgb[y * row_values];
    for (std::size_t i = 0; i < row_values; ++i)
      out[i] = static_cast<std::uint8_t>((upper[i] * (256 - w) + lower[i] * w + 32768) >> 16);
  }
  return target;
}

// `source` turned upright for the EXIF orientation 2 to 8.
Picture turned(Picture source, int orientation) {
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

  const tjscalingfactor scale = coarsest_scale(longest, wanted);
  // Decoding writes some tens of megabytes; each worker thread keeps its
  // buffer, since fresh pages cost more than the decode itself.
  thread_local Picture decoded;
  decoded.width = TJSCALED(width, scale);
  decoded.height = TJSCALED(height, scale);
  decoded.rgb.resize(static_cast<std::size_t>(decoded.width) * decoded.height * 3);
  if (tjDecompress2(decoder.get(), data, size, decoded.rgb.data(), decoded.width, 0, decoded.height, TJPF_RGB,
                    TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0 &&
      tjGetErrorCode(decoder.get()) == TJERR_FATAL)
    return std::unexpected(std::string("The JPEG is truncated or corrupt: ") + tjGetErrorStr2(decoder.get()));
  Picture made = decoded.width == target_width && decoded.height == target_height
                     ? Picture{decoded.width, decoded.height, decoded.rgb}
                     : resample(decoded, target_width, target_height);
  // A buffer the size of a whole large photo is not kept.
  if (decoded.rgb.capacity() > kKeptDecodeBytes) decoded.rgb = {};
  return turned(std::move(made), orientation);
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

}  // namespace loupewise::preview
