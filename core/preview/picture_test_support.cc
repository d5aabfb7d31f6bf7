#include "preview/picture_test_support.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cstdint>

namespace loupewise::preview {

Picture painted(int width, int height, const std::function<bool(int x, int y)>& red) {
  Picture picture{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = &picture.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      pixel[0] = red(x, y) ? 220 : 20;
      pixel[2] = red(x, y) ? 20 : 220;
    }
  return picture;
}

std::string jpeg_of(const Picture& picture) {
  auto encoded = encode_jpeg(picture, 90);
  EXPECT_TRUE(encoded) << encoded.error();
  return encoded.value_or("");
}

std::string with_orientation(const std::string& jpeg, int orientation) {
  const std::string tiff{"II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0", 18};
  const std::string value{static_cast<char>(orientation), '\0', '\0', '\0', '\0', '\0', '\0', '\0'};
  const std::string body = std::string("Exif\0\0", 6) + tiff + value;
  const auto length = static_cast<std::uint16_t>(body.size() + 2);
  const std::string segment{'\xFF', '\xE1', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
  return jpeg.substr(0, 2) + segment + body + jpeg.substr(2);
}

Picture decoded(std::string_view jpeg) {
  Picture out;
  tjhandle handle = tjInitDecompress();
  int subsampling = 0, colorspace = 0;
  const auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
  const bool read = tjDecompressHeader3(handle, data, jpeg.size(), &out.width, &out.height, &subsampling, &colorspace) == 0;
  EXPECT_TRUE(read) << "not a readable JPEG";
  if (read) {
    out.rgb.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    EXPECT_EQ(tjDecompress2(handle, data, jpeg.size(), out.rgb.data(), out.width, 0, out.height, TJPF_RGB, 0), 0);
  } else {
    out = Picture{};
  }
  tjDestroy(handle);
  return out;
}

bool red_at(const Picture& picture, int x, int y) {
  const std::uint8_t* pixel = &picture.rgb[(static_cast<std::size_t>(y) * picture.width + x) * 3];
  return pixel[0] > 150 && pixel[2] < 100;
}

}  // namespace loupewise::preview
