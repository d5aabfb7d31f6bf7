#include "analysis/sharpness_score.h"

#include <algorithm>
#include <cmath>

namespace loupewise::analysis {

float focus_value(const SharpnessMap& map, const std::optional<FocusArea>& focus) {
  if (!focus || map.tiles.empty()) return map.best();
  const int c0 = std::clamp(static_cast<int>(std::floor(focus->left * map.columns)), 0, map.columns - 1);
  const int r0 = std::clamp(static_cast<int>(std::floor(focus->top * map.rows)), 0, map.rows - 1);
  const int c1 = std::clamp(static_cast<int>(std::ceil((focus->left + focus->width) * map.columns)), c0 + 1, map.columns);
  const int r1 = std::clamp(static_cast<int>(std::ceil((focus->top + focus->height) * map.rows)), r0 + 1, map.rows);
  float best = 0;
  for (int r = r0; r < r1; ++r)
    for (int c = c0; c < c1; ++c) best = std::max(best, map.at(c, r));
  return best;
}

std::vector<int> relative_scores(std::span<const float> values) {
  const float top = values.empty() ? 0.0f : *std::max_element(values.begin(), values.end());
  std::vector<int> scores;
  scores.reserve(values.size());
  for (float v : values) scores.push_back(top > 0 ? static_cast<int>(std::lround(100.0 * v / top)) : 0);
  return scores;
}

}  // namespace loupewise::analysis
