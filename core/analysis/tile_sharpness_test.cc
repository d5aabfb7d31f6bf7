#include "analysis/tile_sharpness.h"

#include <gtest/gtest.h>

#include "analysis/analysis_test_support.h"

namespace loupewise::analysis {
namespace {

const Grey kEdges = testing::grey_of(240, 160, [](int x, int y) { return testing::checkerboard(x, y, 6); });

TEST(TileSharpness, FallsAsTheBlurGrows) {
  float previous = tile_sharpness(kEdges).best();
  EXPECT_GT(previous, 0);
  for (double sigma : {0.7, 1.2, 2.0, 3.0}) {
    const float value = tile_sharpness(testing::gaussian_blur(kEdges, sigma)).best();
    EXPECT_LT(value, previous) << "sigma " << sigma;
    previous = value;
  }
}

TEST(TileSharpness, SaysWhereTheSharpPartIs) {
  // Edges in the left half only, the right half flat.
  const Grey half = testing::grey_of(240, 160, [](int x, int y) { return x < 120 ? testing::checkerboard(x, y, 6) : 120; });
  const SharpnessMap map = tile_sharpness(half, 4, 2);
  ASSERT_EQ(map.tiles.size(), 8u);
  for (int row = 0; row < 2; ++row) {
    EXPECT_GT(map.at(0, row), 1000) << row;
    EXPECT_EQ(map.at(3, row), 0) << row;
  }
}

TEST(TileSharpness, IsNormalisedForExposure) {
  const Grey darker = testing::grey_of(240, 160, [](int x, int y) { return testing::checkerboard(x, y, 6) / 2; });
  const float full = tile_sharpness(kEdges).best();
  EXPECT_NEAR(tile_sharpness(darker).best(), full, full * 0.05);
}

TEST(TileSharpness, SmallPicturesGetFewerTilesOrNone) {
  EXPECT_TRUE(tile_sharpness(testing::grey_of(2, 40, [](int, int) { return 1; })).tiles.empty());
  const SharpnessMap map = tile_sharpness(testing::grey_of(9, 40, [](int x, int) { return x * 20; }));
  EXPECT_EQ(map.columns, 3);
  EXPECT_EQ(map.rows, 8);
  EXPECT_EQ(SharpnessMap{}.best(), 0);
}

}  // namespace
}  // namespace loupewise::analysis
