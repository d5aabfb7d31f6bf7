#include "analysis/exposure.h"

#include <gtest/gtest.h>

#include <numeric>

#include "analysis/analysis_test_support.h"

namespace loupewise::analysis {
namespace {

TEST(MeasureExposure, CountsEachValueAndTheClippedShares) {
  // A quarter black, a quarter white, half mid grey.
  const Picture picture = testing::picture_of(100, 40, [](int x, int) { return x < 25 ? 0 : x < 50 ? 255 : 128; });
  const Exposure e = measure_exposure(picture);
  EXPECT_EQ(e.luma[0], 1000u);
  EXPECT_EQ(e.luma[255], 1000u);
  EXPECT_EQ(e.luma[128], 2000u);
  EXPECT_EQ(e.red[255], 1000u);
  EXPECT_EQ(std::accumulate(e.blue.begin(), e.blue.end(), 0u), 4000u);
  EXPECT_DOUBLE_EQ(e.clipped_highlights, 0.25);
  EXPECT_DOUBLE_EQ(e.clipped_shadows, 0.25);
}

TEST(MeasureExposure, OneClippedChannelIsAClippedHighlight) {
  Picture picture{2, 1, {255, 10, 10, 200, 200, 200}};
  const Exposure e = measure_exposure(picture);
  EXPECT_DOUBLE_EQ(e.clipped_highlights, 0.5);
  EXPECT_EQ(e.red[255], 1u);
  EXPECT_EQ(e.green[10], 1u);
  EXPECT_DOUBLE_EQ(e.clipped_shadows, 0);
}

TEST(MeasureExposure, AnEmptyPictureMeasuresNothing) {
  const Exposure e = measure_exposure(Picture{});
  EXPECT_EQ(std::accumulate(e.luma.begin(), e.luma.end(), 0u), 0u);
  EXPECT_EQ(e.clipped_highlights, 0);
}

}  // namespace
}  // namespace loupewise::analysis
