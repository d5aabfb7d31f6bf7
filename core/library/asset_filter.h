#pragma once
// The stars, colour-label and sharpness refinement of the folder queries,
// beside the flag filter text: at least or exactly so many stars, any of
// some colour labels, only the photos that read "possibly blurry". The photo
// list and the counts take it alike.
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
  // Only analysed photos whose sharpness score is below the blurry_below
  // preference (photos not analysed yet are left out).
  bool possibly_blurry = false;
};

// The stored sharpness of the photo of the current photo_assets row (its
// best tile, or the best under its focus point): NULL while it is not
// analysed or its preview did not decode.
inline constexpr std::string_view kPhotoSharpness =
    "(SELECT pa.sharpness_best FROM photo_analysis pa WHERE pa.asset_id = photo_assets.id)";

// Reads the optional command arguments starsAtLeast, starsExactly (0–5,
// not both) and colorLabels (an array of label texts, "none" for photos
// without one; empty or absent for any label) and possiblyBlurry (true for
// the blurry photos only; false, null or absent for all).
// Fails with "Invalid filter: " and the reason.
std::expected<AssetRefinement, std::string> refinement_from_args(const Json& args);

// The SQL condition of `refinement`, each part starting with " AND " (empty
// when it refines nothing). Holds only checked numbers and label texts; the
// blurry part reads the folder's id from parameter ?1, as the folder
// queries bind it, and scores each photo as its info panel does: 100 × its
// sharpness / the folder's sharpest, rounded.
std::string refinement_condition(const AssetRefinement& refinement);

}  // namespace loupewise
