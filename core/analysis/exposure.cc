#include "analysis/exposure.h"

#include <algorithm>

namespace loupewise::analysis {

Exposure measure_exposure(const Picture& picture) {
  Exposure out;
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * picture.height;
  if (pixels == 0) return out;
  std::size_t highlights = 0, shadows = 0;
  const std::uint8_t* in = picture.rgb.data();
  for (std::size_t i = 0; i < pixels; ++i, in += 3) {
    const int r = in[0], g = in[1], b = in[2];
    const int y = (77 * r + 150 * g + 29 * b + 128) >> 8;
    ++out.red[r];
    ++out.green[g];
    ++out.blue[b];
    ++out.luma[y];
    if (std::max({r, g, b}) >= kHighlightClip) ++highlights;
    if (y <= kShadowClip) ++shadows;
  }
  out.clipped_highlights = static_cast<double>(highlights) / pixels;
  out.clipped_shadows = static_cast<double>(shadows) / pixels;
  return out;
}

}  // namespace loupewise::analysis
