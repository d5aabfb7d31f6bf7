#pragma once
// How sharp each part of a picture is: the variance of the Laplacian over a
// grid of tiles, on luminance scaled so that the picture's mean is 128 —
// the same frame one stop brighter or darker scores about the same.
#include <vector>

#include "analysis/picture.h"

namespace loupewise::analysis {

struct SharpnessMap {
  int columns = 0;
  int rows = 0;
  // Row by row, `columns` × `rows` values, each ≥ 0.
  std::vector<float> tiles;

  float at(int column, int row) const { return tiles[static_cast<std::size_t>(row) * columns + column]; }
  // The largest tile value; 0 for an empty map.
  float best() const;
};

inline constexpr int kSharpnessColumns = 8;
inline constexpr int kSharpnessRows = 8;

// The map of `grey` over `columns` × `rows` tiles (fewer when the picture
// has fewer than 3 pixels per tile in a direction). The Laplacian is the
// 4-neighbour one over the pixels that have all four neighbours. A picture
// smaller than 3 × 3 gives an empty map.
SharpnessMap tile_sharpness(const Grey& grey, int columns = kSharpnessColumns, int rows = kSharpnessRows);

}  // namespace loupewise::analysis
