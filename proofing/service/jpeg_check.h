#pragma once
// Tells real JPEG data from anything else, and decodes it, within limits a
// hostile file cannot stretch: the header is judged before any pixel is
// decoded, and the decoder stops at a cap on scans and on memory.
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace loupewise::proofing {

struct JpegLimits {
  int max_side = 8192;
  std::int64_t max_pixels = 16'000'000;
  // A progressive photo has about ten scans; each scan passes over the
  // whole picture, so their number bounds the decoding work.
  int max_scans = 32;
  long max_decoder_memory = 160L * 1024 * 1024;
};

struct JpegSize {
  int width = 0;
  int height = 0;
};

// The picture size from the header alone; fails when `bytes` are not a JPEG
// or its size is outside `limits`. The error says what is wrong.
std::expected<JpegSize, std::string> read_jpeg_header(std::string_view bytes, const JpegLimits& limits = {});

// RGB pixels, three bytes each, row after row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;
};

// Decodes all of `bytes` at 1/`scale_denominator` (1, 2, 4 or 8) of its size,
// after read_jpeg_header's checks. Truncated or corrupt data (a decoder
// warning too), more scans than allowed or more decoder memory than allowed
// fail with a message.
std::expected<Picture, std::string> decode_jpeg(std::string_view bytes, int scale_denominator,
                                                const JpegLimits& limits = {});

// The picture size when `bytes` are a whole JPEG within `limits`: the header is
// checked and the data decoded at 1/8 scale.
std::expected<JpegSize, std::string> check_jpeg(std::string_view bytes, const JpegLimits& limits = {});

}  // namespace loupewise::proofing
