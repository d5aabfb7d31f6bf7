#include "analysis/sharpness_score.h"

#include <gtest/gtest.h>

namespace loupewise::analysis {
namespace {

TEST(RelativeScores, TheSharpestIsAHundred) {
  const std::vector<float> values{50, 200, 0, 100};
  EXPECT_EQ(relative_scores(values), (std::vector<int>{25, 100, 0, 50}));
  const std::vector<float> flat{0, 0};
  EXPECT_EQ(relative_scores(flat), (std::vector<int>{0, 0}));
}

TEST(FocusValue, UsesTheTilesUnderTheFocusArea) {
  // 4 × 2 tiles: the sharpest at the top right, the focus at the bottom left.
  const SharpnessMap map{4, 2, {1, 2, 3, 90, 40, 5, 6, 7}};
  EXPECT_EQ(focus_value(map), 90);
  EXPECT_EQ(focus_value(map, FocusArea{0.0, 0.6, 0.2, 0.3}), 40);
  // Straddling two tiles takes the better one.
  EXPECT_EQ(focus_value(map, FocusArea{0.2, 0.6, 0.2, 0.2}), 40);
  // Outside the picture: clamped to the nearest tile.
  EXPECT_EQ(focus_value(map, FocusArea{1.5, -1, 0.1, 0.1}), 90);
}

}  // namespace
}  // namespace loupewise::analysis
