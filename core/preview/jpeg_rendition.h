#pragma once
// Smaller JPEG copies of a JPEG: decoded at the coarsest of libjpeg-turbo's
// n/8 scales that still covers the wanted size, resampled to
// that exact size, turned upright, and encoded at a chosen quality.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace loupewise::preview {

// Decoded RGB pixels, three bytes each, row after row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// The picture in `jpeg` with its long side at `long_side` pixels (never
// enlarged; the short side rounded to keep the proportions), turned upright
// by the EXIF `orientation` (1 to 8; anything else counts as 1). An error
// when the bytes are not a JPEG it can decode.
std::expected<Picture, std::string> decode_scaled(std::string_view jpeg, int long_side, int orientation = 1);

// `picture` as a baseline JPEG (4:2:0) at `quality` (1 to 100).
std::expected<std::string, std::string> encode_jpeg(const Picture& picture, int quality);

}  // namespace loupewise::preview
