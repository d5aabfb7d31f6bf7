#include "analysis/picture.h"

#include <gtest/gtest.h>

#include "analysis/analysis.h"
#include "analysis/analysis_test_support.h"

namespace loupewise::analysis {
namespace {

TEST(DecodeEighth, DecodesAtAnEighthRoundedUp) {
  auto bytes = testing::encode_jpeg(testing::picture_of(801, 600, [](int x, int) { return x % 256; }));
  auto picture = decode_eighth(bytes);
  ASSERT_TRUE(picture) << picture.error();
  EXPECT_EQ(picture->width, 101);
  EXPECT_EQ(picture->height, 75);
  EXPECT_EQ(picture->rgb.size(), 101u * 75 * 3);
}

TEST(DecodeEighth, BytesThatAreNoJpegFailWithoutACrash) {
  const std::vector<std::vector<std::uint8_t>> cases = {
      {}, {0xFF, 0xD8}, std::vector<std::uint8_t>(4096, 0x41), {0xFF, 0xD8, 0xFF, 0xE0, 0, 2, 0xFF, 0xD9}};
  for (const auto& bytes : cases) {
    auto analysed = analyse_preview(bytes);
    ASSERT_FALSE(analysed) << "size " << bytes.size();
    EXPECT_TRUE(analysed.error().starts_with("Preview does not decode: ")) << analysed.error();
  }
}

TEST(DecodeEighth, ATruncatedJpegStillGivesItsPicture) {
  auto bytes = testing::encode_jpeg(testing::picture_of(640, 480, [](int x, int y) { return (x + y) % 256; }));
  bytes.resize(bytes.size() * 2 / 3);
  auto analysed = analyse_preview(bytes);
  ASSERT_TRUE(analysed) << analysed.error();
  EXPECT_EQ(analysed->width, 80);
}

}  // namespace
}  // namespace loupewise::analysis
