#include "analysis/analysis.h"

#include "analysis/difference_hash.h"

namespace loupewise::analysis {

PreviewAnalysis analyse_picture(const Picture& picture) {
  const Grey grey = luminance(picture);
  return {difference_hash(grey), tile_sharpness(grey), measure_exposure(picture), picture.width, picture.height};
}

std::expected<PreviewAnalysis, std::string> analyse_preview(std::span<const std::uint8_t> bytes) {
  auto picture = decode_eighth(bytes);
  if (!picture) return std::unexpected(picture.error());
  return analyse_picture(*picture);
}

}  // namespace loupewise::analysis
