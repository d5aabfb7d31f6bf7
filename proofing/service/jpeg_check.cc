#include "service/jpeg_check.h"

#include <turbojpeg.h>

#include <memory>
#include <vector>

namespace loupewise::proofing {
namespace {

struct HandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};

// The smallest scaling factor libjpeg-turbo offers (1/8 in practice).
tjscalingfactor smallest_scale() {
  int count = 0;
  tjscalingfactor* factors = tjGetScalingFactors(&count);
  tjscalingfactor best{1, 1};
  for (int i = 0; i < count; ++i)
    if (factors[i].num * best.denom < best.num * factors[i].denom) best = factors[i];
  return best;
}

}  // namespace

std::expected<JpegSize, std::string> check_jpeg(std::string_view bytes, int max_side) {
  if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF || static_cast<unsigned char>(bytes[1]) != 0xD8)
    return std::unexpected("The file is not a JPEG");
  std::unique_ptr<void, HandleCloser> handle(tjInitDecompress());
  if (!handle) return std::unexpected("The JPEG decoder is not available");
  auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  auto size = static_cast<unsigned long>(bytes.size());
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colorspace) != 0)
    return std::unexpected("The file is not a readable JPEG");
  if (width < 1 || height < 1 || width > max_side || height > max_side)
    return std::unexpected("The JPEG must be between 1 and " + std::to_string(max_side) + " pixels on each side");
  auto scale = smallest_scale();
  int scaled_width = TJSCALED(width, scale);
  int scaled_height = TJSCALED(height, scale);
  std::vector<unsigned char> pixels(static_cast<std::size_t>(scaled_width) * scaled_height);
  if (tjDecompress2(handle.get(), data, size, pixels.data(), scaled_width, 0, scaled_height, TJPF_GRAY,
                    TJFLAG_STOPONWARNING) != 0)
    return std::unexpected("The JPEG is truncated or corrupt");
  return JpegSize{width, height};
}

}  // namespace loupewise::proofing
