#pragma once
// The sharpness score shown to the user: 0 to 100, a photo's sharpest tile
// relative to the sharpest photo among its peers (its burst, or its folder).
#include <optional>
#include <span>
#include <vector>

#include "analysis/tile_sharpness.h"

namespace loupewise::analysis {

// A rectangle of the picture in shares of its width and height (0 to 1),
// such as the camera's AF point or focus area.
struct FocusArea {
  double left = 0, top = 0, width = 0, height = 0;
};

// The best tile of `map`; with `focus`, the best of the tiles it touches
// (the whole map when it touches none).
float focus_value(const SharpnessMap& map, const std::optional<FocusArea>& focus = std::nullopt);

// For each value, 100 × value / the largest value, rounded; all 0 when the
// largest is 0.
std::vector<int> relative_scores(std::span<const float> values);

}  // namespace loupewise::analysis
