#include "analysis/difference_hash.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/analysis_test_support.h"

namespace loupewise::analysis {
namespace {

// A scene with large, uneven shapes, so that its hash has both kinds of bits.
double scene(int x, int y, int dx = 0, int dy = 0) {
  const double u = (x + dx) / 37.0, v = (y + dy) / 23.0;
  return 128 + 60 * std::sin(u) * std::cos(v * 1.3) + 40 * std::sin(u * 0.4 + v);
}

TEST(DifferenceHash, ComparesFramesAsABurstNeedsIt) {
  const Grey base = testing::grey_of(400, 300, [](int x, int y) { return scene(x, y); });
  const std::uint64_t hash = difference_hash(base);
  struct Case {
    const char* name;
    Grey other;
    int at_most;
    int at_least;
  };
  const Case cases[] = {
      {"identical", base, 0, 0},
      {"brighter by a stop", testing::grey_of(400, 300, [](int x, int y) { return scene(x, y) * 1.4; }), 4, 0},
      {"shifted by 4 px", testing::grey_of(400, 300, [](int x, int y) { return scene(x, y, 4, 3); }), 10, 0},
      {"half the size", testing::grey_of(200, 150, [](int x, int y) { return scene(2 * x, 2 * y); }), 4, 0},
      {"a different scene",
       testing::grey_of(400, 300, [](int x, int y) { return 128 + 90 * std::cos(x / 19.0 + y / 41.0); }), 64, 20},
  };
  for (const Case& c : cases) {
    const int d = hash_distance(hash, difference_hash(c.other));
    EXPECT_LE(d, c.at_most) << c.name;
    EXPECT_GE(d, c.at_least) << c.name;
  }
}

TEST(DifferenceHash, AFlatOrEmptyPictureHasTheZeroHash) {
  EXPECT_EQ(difference_hash(Grey{}), 0u);
  EXPECT_EQ(difference_hash(testing::grey_of(50, 50, [](int, int) { return 90; })), 0u);
  // Fewer pixels than cells: still a hash, no reads outside the picture.
  EXPECT_EQ(hash_distance(difference_hash(testing::grey_of(3, 2, [](int x, int) { return x * 50; })), 0), 0);
}

TEST(HashDistance, CountsDifferingBits) {
  EXPECT_EQ(hash_distance(0, ~0ull), 64);
  EXPECT_EQ(hash_distance(0b1011, 0b0001), 2);
}

}  // namespace
}  // namespace loupewise::analysis
