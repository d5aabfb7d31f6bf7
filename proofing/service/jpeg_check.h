#pragma once
// Tells real JPEG data from anything else with libjpeg-turbo.
#include <expected>
#include <string>
#include <string_view>

namespace loupewise::proofing {

struct JpegSize {
  int width = 0;
  int height = 0;
};

// The picture size when `bytes` are a whole JPEG whose sides are within
// 1..max_side: the header is read and the data decoded at 1/8 scale, so a
// truncated or corrupt file fails too. The error says what is wrong.
std::expected<JpegSize, std::string> check_jpeg(std::string_view bytes, int max_side = 20000);

}  // namespace loupewise::proofing
