#pragma once
// What the exposure of a picture looks like: histograms of luminance and of
// each colour channel, and the shares of clipped highlights and shadows.
#include <array>
#include <cstdint>

#include "analysis/picture.h"

namespace loupewise::analysis {

struct Exposure {
  // Pixel counts per value 0..255.
  std::array<std::uint32_t, 256> luma{};
  std::array<std::uint32_t, 256> red{};
  std::array<std::uint32_t, 256> green{};
  std::array<std::uint32_t, 256> blue{};
  // Shares of the pixels, 0 to 1: a channel at or above kHighlightClip;
  // luminance at or below kShadowClip.
  double clipped_highlights = 0;
  double clipped_shadows = 0;
};

inline constexpr int kHighlightClip = 254;
inline constexpr int kShadowClip = 2;

// The histograms and clipping shares of `picture`; all zero when it is empty.
Exposure measure_exposure(const Picture& picture);

}  // namespace loupewise::analysis
