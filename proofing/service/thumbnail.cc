#include "service/thumbnail.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace loupewise::proofing {
namespace {

struct HandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};

struct BufferFree {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

constexpr int kQuality = 82;

// The smallest scaling factor whose long side stays at least `long_side`.
tjscalingfactor scale_for(int width, int height, int long_side) {
  int count = 0;
  tjscalingfactor* factors = tjGetScalingFactors(&count);
  tjscalingfactor best{1, 1};
  int longest = std::max(width, height);
  for (int i = 0; i < count; ++i) {
    const auto& f = factors[i];
    if (TJSCALED(longest, f) < long_side) continue;
    if (f.num * best.denom < best.num * f.denom) best = f;
  }
  return best;
}

}  // namespace

std::expected<std::optional<std::string>, std::string> make_thumbnail(std::string_view jpeg, int long_side) {
  std::unique_ptr<void, HandleCloser> decoder(tjInitDecompress());
  if (!decoder) return std::unexpected("The JPEG decoder is not available");
  auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
  auto size = static_cast<unsigned long>(jpeg.size());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(decoder.get(), data, size, &width, &height, &subsampling, &colorspace) != 0)
    return std::unexpected("The file is not a readable JPEG");
  auto scale = scale_for(width, height, long_side);
  if (scale.num * 2 > scale.denom) return std::nullopt;

  int scaled_width = TJSCALED(width, scale);
  int scaled_height = TJSCALED(height, scale);
  std::vector<unsigned char> pixels(static_cast<std::size_t>(scaled_width) * scaled_height * 3);
  if (tjDecompress2(decoder.get(), data, size, pixels.data(), scaled_width, 0, scaled_height, TJPF_RGB,
                    TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0)
    return std::unexpected("The JPEG is truncated or corrupt");

  std::unique_ptr<void, HandleCloser> encoder(tjInitCompress());
  if (!encoder) return std::unexpected("The JPEG encoder is not available");
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  int failed = tjCompress2(encoder.get(), pixels.data(), scaled_width, 0, scaled_height, TJPF_RGB, &out, &out_size,
                           TJSAMP_420, kQuality, TJFLAG_FASTDCT);
  std::unique_ptr<unsigned char, BufferFree> owned(out);
  if (failed != 0) return std::unexpected(std::string("Cannot encode the grid picture: ") + tjGetErrorStr2(encoder.get()));
  return std::string(reinterpret_cast<const char*>(out), out_size);
}

}  // namespace loupewise::proofing
