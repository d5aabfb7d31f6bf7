#pragma once
// A preview decoded small for analysis: libjpeg-turbo's scaled decode at
// 1/8, which reads little more than the DC coefficients of each block.
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace loupewise::analysis {

// Interleaved 8-bit RGB, rows top to bottom.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// One 8-bit luminance value per pixel (Rec. 601 weights).
struct Grey {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> value;

  std::uint8_t at(int x, int y) const { return value[static_cast<std::size_t>(y) * width + x]; }
};

// The JPEG `bytes` decoded at 1/8 of its size (rounded up, at least one
// pixel). Error "Preview does not decode: {reason}" for bytes libjpeg-turbo
// rejects; never throws.
std::expected<Picture, std::string> decode_eighth(std::span<const std::uint8_t> bytes);

// The luminance of every pixel of `picture`.
Grey luminance(const Picture& picture);

}  // namespace loupewise::analysis
