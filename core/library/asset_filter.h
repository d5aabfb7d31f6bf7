#pragma once
// The stars and colour-label refinement of the folder queries, beside the
// flag filter text: at least or exactly so many stars, any of some colour
// labels. The photo list and the counts take it alike.
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/json.h"
#include "app/records.h"

namespace loupewise {

struct AssetRefinement {
  std::optional<int> stars_at_least;
  std::optional<int> stars_exactly;
  // Empty: any label; else the photo's label is one of these (none: no label).
  std::vector<ColorLabel> color_labels;
};

// Reads the optional command arguments starsAtLeast, starsExactly (0–5,
// not both) and colorLabels (an array of label texts, "none" for photos
// without one; empty or absent for any label).
// Fails with "Invalid filter: " and the reason.
std::expected<AssetRefinement, std::string> refinement_from_args(const Json& args);

// The SQL condition of `refinement`, each part starting with " AND " (empty
// when it refines nothing). Holds only checked numbers and label texts.
std::string refinement_condition(const AssetRefinement& refinement);

}  // namespace loupewise
