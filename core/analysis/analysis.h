#pragma once
// Everything one preview yields, from a single decode at 1/8 scale.
#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "analysis/exposure.h"
#include "analysis/tile_sharpness.h"

namespace loupewise::analysis {

struct PreviewAnalysis {
  std::uint64_t hash = 0;
  SharpnessMap sharpness;
  Exposure exposure;
  int width = 0;   // of the decoded (1/8) picture
  int height = 0;
};

// Decodes the JPEG `bytes` once at 1/8 and measures it. Error: the
// decode's ("Preview does not decode: …").
std::expected<PreviewAnalysis, std::string> analyse_preview(std::span<const std::uint8_t> bytes);

// The same for a picture already decoded.
PreviewAnalysis analyse_picture(const Picture& picture);

}  // namespace loupewise::analysis
