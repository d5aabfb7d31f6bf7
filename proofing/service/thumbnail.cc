#include "service/thumbnail.h"

#include <turbojpeg.h>

#include <algorithm>
#include <memory>

namespace loupewise::proofing {
namespace {

struct HandleCloser {
  void operator()(void* handle) const { tjDestroy(handle); }
};

struct BufferFree {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

constexpr int kQuality = 82;

// The largest of 2, 4 and 8 that keeps the long side at least `long_side`;
// nothing when even 2 would not.
std::optional<int> grid_denominator(const JpegSize& size, int long_side) {
  const int longest = std::max(size.width, size.height);
  std::optional<int> best;
  for (int denominator : {2, 4, 8})
    if ((longest + denominator - 1) / denominator >= long_side) best = denominator;
  return best;
}

std::expected<std::string, std::string> encode(const Picture& picture) {
  std::unique_ptr<void, HandleCloser> encoder(tjInitCompress());
  if (!encoder) return std::unexpected("The JPEG encoder is not available");
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  int failed = tjCompress2(encoder.get(), picture.rgb.data(), picture.width, 0, picture.height, TJPF_RGB, &out,
                           &out_size, TJSAMP_420, kQuality, TJFLAG_FASTDCT);
  std::unique_ptr<unsigned char, BufferFree> owned(out);
  if (failed != 0)
    return std::unexpected(std::string("Cannot encode the grid picture: ") + tjGetErrorStr2(encoder.get()));
  return std::string(reinterpret_cast<const char*>(out), out_size);
}

}  // namespace

std::expected<CheckedPhoto, std::string> check_photo(std::string_view jpeg, const JpegLimits& limits,
                                                     int long_side) {
  auto size = read_jpeg_header(jpeg, limits);
  if (!size) return std::unexpected(size.error());
  auto denominator = grid_denominator(*size, long_side);
  auto picture = decode_jpeg(jpeg, denominator.value_or(8), limits);
  if (!picture) return std::unexpected(picture.error());
  CheckedPhoto checked{*size, std::nullopt};
  if (!denominator) return checked;
  auto copy = encode(*picture);
  if (!copy) return std::unexpected(copy.error());
  checked.grid_copy = std::move(*copy);
  return checked;
}

std::expected<std::optional<std::string>, std::string> make_thumbnail(std::string_view jpeg, int long_side) {
  auto checked = check_photo(jpeg, {}, long_side);
  if (!checked) return std::unexpected(checked.error());
  return std::move(checked->grid_copy);
}

}  // namespace loupewise::proofing
