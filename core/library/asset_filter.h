#pragma once
// The stars and colour-label refinement of the folder queries, beside the
// flag filter text: at least or exactly so many stars, one colour label.
#include <expected>
#include <optional>
#include <string>

#include "app/json.h"
#include "app/records.h"

namespace loupewise {

struct AssetRefinement {
  std::optional<int> stars_at_least;
  std::optional<int> stars_exactly;
  std::optional<ColorLabel> color_label;
};

// Reads the optional command arguments starsAtLeast, starsExactly (0–5,
// not both) and colorLabel (a label text, "none" for photos without one).
// Fails with "Invalid filter: " and the reason.
std::expected<AssetRefinement, std::string> refinement_from_args(const Json& args);

// The SQL condition of `refinement`, each part starting with " AND " (empty
// when it refines nothing). Holds only checked numbers and label texts.
std::string refinement_condition(const AssetRefinement& refinement);

}  // namespace loupewise
