#include "analysis/picture.h"

#include <turbojpeg.h>

#include <memory>

namespace loupewise::analysis {
namespace {

struct HandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};

}  // namespace

std::expected<Picture, std::string> decode_eighth(std::span<const std::uint8_t> bytes) {
  const std::string prefix = "Preview does not decode: ";
  if (bytes.empty()) return std::unexpected(prefix + "no bytes");
  std::unique_ptr<void, HandleCloser> handle(tjInitDecompress());
  if (!handle) return std::unexpected(prefix + "no decoder");
  auto* data = const_cast<unsigned char*>(bytes.data());
  const auto size = static_cast<unsigned long>(bytes.size());
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (tjDecompressHeader3(handle.get(), data, size, &width, &height, &subsampling, &colourspace) != 0)
    return std::unexpected(prefix + tjGetErrorStr2(handle.get()));
  if (width <= 0 || height <= 0) return std::unexpected(prefix + "empty picture");
  const tjscalingfactor eighth{1, 8};
  Picture picture{TJSCALED(width, eighth), TJSCALED(height, eighth), {}};
  picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height * 3);
  // A truncated or slightly damaged file still gives its decodable part;
  // only a fatal error fails. The fastest settings: the fast IDCT and plain
  // chroma upsampling (block smoothing, which this API leaves on, touches
  // progressive files only).
  if (tjDecompress2(handle.get(), data, size, picture.rgb.data(), picture.width, 0, picture.height, TJPF_RGB,
                    TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE) != 0 &&
      tjGetErrorCode(handle.get()) == TJERR_FATAL)
    return std::unexpected(prefix + tjGetErrorStr2(handle.get()));
  return picture;
}

Grey luminance(const Picture& picture) {
  Grey grey{picture.width, picture.height, {}};
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
  grey.value.resize(pixels);
  const std::uint8_t* in = picture.rgb.data();
  for (std::size_t i = 0; i < pixels; ++i, in += 3)
    grey.value[i] = static_cast<std::uint8_t>((77 * in[0] + 150 * in[1] + 29 * in[2] + 128) >> 8);
  return grey;
}

}  // namespace loupewise::analysis
