#pragma once
// Where the camera focused, from its maker notes: Canon's AF information
// (the in-focus points' rectangles), Nikon's AF point (the 11-point
// layout) and Sony's focal-plane AF point. Other makers and files without the notes give none.
#include <optional>
#include <string>

#include "analysis/sharpness_score.h"

namespace loupewise::preview {

// The focus area of the camera file at `path` in shares of the picture;
// none when exiv2 finds no AF point in it (or cannot read it; never throws).
std::optional<analysis::FocusArea> read_focus_area(const std::string& path);

}  // namespace loupewise::preview
