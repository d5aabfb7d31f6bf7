#include "library/asset_filter.h"

namespace loupewise {
namespace {

// The stars argument at `key`: nothing when null or absent.
std::expected<std::optional<int>, std::string> stars_arg(const Json& args, const char* key) {
  if (!args.contains(key) || args[key].is_null()) return std::nullopt;
  auto stars = checked_stars(args[key].get<std::int64_t>());
  if (!stars) return std::unexpected(stars.error());
  return std::optional<int>(*stars);
}

// A photo's score against the folder's sharpest (?1 is the folder; the
// subquery runs once per query), 0 when nothing in the folder has any
// sharpness, below the threshold (the preference, 35 while it is unset).
const std::string kBlurryCondition =
    " AND " + std::string(kPhotoSharpness) + " IS NOT NULL AND COALESCE(CAST(100.0 * " + std::string(kPhotoSharpness) +
    " / NULLIF((SELECT MAX(q.sharpness_best) FROM photo_analysis q JOIN photo_assets b ON b.id = q.asset_id"
    " WHERE b.folder_id = ?1), 0) + 0.5 AS INTEGER), 0) < COALESCE((SELECT blurry_below FROM app_preferences"
    " WHERE id = 1), " +
    std::to_string(kDefaultBlurryBelow) + ")";

}  // namespace

std::expected<AssetRefinement, std::string> refinement_from_args(const Json& args) {
  AssetRefinement r;
  auto at_least = stars_arg(args, "starsAtLeast");
  if (!at_least) return std::unexpected("Invalid filter: " + at_least.error());
  auto exactly = stars_arg(args, "starsExactly");
  if (!exactly) return std::unexpected("Invalid filter: " + exactly.error());
  if (*at_least && *exactly) return std::unexpected("Invalid filter: give stars at least or exactly, not both");
  r.stars_at_least = *at_least;
  r.stars_exactly = *exactly;
  if (args.contains("colorLabels") && !args["colorLabels"].is_null()) {
    for (const Json& text : args["colorLabels"]) {
      auto label = parse_color_label(text.get_ref<const std::string&>());
      if (!label) return std::unexpected("Invalid filter: " + label.error());
      r.color_labels.push_back(*label);
    }
  }
  if (args.contains("possiblyBlurry") && !args["possiblyBlurry"].is_null()) {
    if (!args["possiblyBlurry"].is_boolean()) return std::unexpected("Invalid filter: possiblyBlurry is true or false");
    r.possibly_blurry = args["possiblyBlurry"].get<bool>();
  }
  return r;
}

std::string refinement_condition(const AssetRefinement& r) {
  std::string out;
  if (r.stars_at_least) out += " AND stars >= " + std::to_string(*r.stars_at_least);
  if (r.stars_exactly) out += " AND stars = " + std::to_string(*r.stars_exactly);
  if (!r.color_labels.empty()) {
    out += " AND color_label IN (";
    for (std::size_t i = 0; i < r.color_labels.size(); ++i)
      out += (i == 0 ? "'" : ", '") + std::string(to_text(r.color_labels[i])) + "'";
    out += ")";
  }
  if (r.possibly_blurry) out += kBlurryCondition;
  return out;
}

}  // namespace loupewise
