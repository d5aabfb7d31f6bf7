#include "preview/focus_area.h"

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <array>
#include <vector>

#include "preview/exiv2_setup.h"

namespace loupewise::preview {
namespace {

std::vector<long> numbers(const Exiv2::ExifData& data, const char* key) {
  auto it = data.findKey(Exiv2::ExifKey(key));
  std::vector<long> out;
  if (it == data.end()) return out;
  for (long i = 0; i < it->count(); ++i) out.push_back(it->toLong(i));
  return out;
}

// Canon: the union of the rectangles of the points in focus. Positions are
// the points' centres from the picture's centre, y positive upwards.
std::optional<analysis::FocusArea> canon_area(const Exiv2::ExifData& data) {
  const auto width = numbers(data, "Exif.Canon.AFImageWidth"), height = numbers(data, "Exif.Canon.AFImageHeight");
  const auto xs = numbers(data, "Exif.Canon.AFXPositions"), ys = numbers(data, "Exif.Canon.AFYPositions");
  const auto ws = numbers(data, "Exif.Canon.AFAreaWidths"), hs = numbers(data, "Exif.Canon.AFAreaHeights");
  const auto focus = numbers(data, "Exif.Canon.AFPointsInFocus");
  if (width.empty() || height.empty() || width[0] <= 0 || height[0] <= 0) return std::nullopt;
  const std::size_t points = std::min({xs.size(), ys.size(), ws.size(), hs.size(), focus.size() * 16});
  double left = 1, top = 1, right = 0, bottom = 0;
  bool any = false;
  for (std::size_t i = 0; i < points; ++i) {
    if (!((focus[i / 16] >> (i % 16)) & 1)) continue;
    const double cx = width[0] / 2.0 + static_cast<std::int16_t>(xs[i]);
    const double cy = height[0] / 2.0 - static_cast<std::int16_t>(ys[i]);
    left = std::min(left, (cx - ws[i] / 2.0) / width[0]);
    right = std::max(right, (cx + ws[i] / 2.0) / width[0]);
    top = std::min(top, (cy - hs[i] / 2.0) / height[0]);
    bottom = std::max(bottom, (cy + hs[i] / 2.0) / height[0]);
    any = true;
  }
  if (!any) return std::nullopt;
  return analysis::FocusArea{left, top, right - left, bottom - top};
}

// Nikon: the selected point of the 11-point layout (0 centre, 1 top,
// 2 bottom, 3 left, 4 right, 5–8 the corners, 9 far left, 10 far right).
std::optional<analysis::FocusArea> nikon_area(const Exiv2::ExifData& data) {
  const auto point = numbers(data, "Exif.NikonAf.AFPoint");
  if (point.empty() || point[0] < 0 || point[0] > 10) return std::nullopt;
  static constexpr std::array<std::array<double, 2>, 11> kCentres{{{0.5, 0.5}, {0.5, 0.3}, {0.5, 0.7}, {0.35, 0.5},
                                                                  {0.65, 0.5}, {0.35, 0.3}, {0.65, 0.3}, {0.35, 0.7},
                                                                  {0.65, 0.7}, {0.2, 0.5}, {0.8, 0.5}}};
  const auto [cx, cy] = kCentres[static_cast<std::size_t>(point[0])];
  return analysis::FocusArea{cx - 0.05, cy - 0.05, 0.1, 0.1};
}

// Sony: the focal-plane AF point, a position in a coordinate frame whose
// size the notes give beside it (tags 0x2026 and 0x2027 of the maker notes,
// which exiv2 names by number), in either maker-note layout.
std::optional<analysis::FocusArea> sony_area(const Exiv2::ExifData& data) {
  for (const char* group : {"Exif.Sony2.", "Exif.Sony1."}) {
    const auto frame = numbers(data, (std::string(group) + "0x2026").c_str());
    const auto point = numbers(data, (std::string(group) + "0x2027").c_str());
    if (frame.size() < 2 || point.size() < 2 || frame[0] <= 0 || frame[1] <= 0) continue;
    if (point[0] <= 0 || point[1] <= 0 || point[0] >= frame[0] || point[1] >= frame[1]) continue;  // no point used
    const double cx = static_cast<double>(point[0]) / frame[0], cy = static_cast<double>(point[1]) / frame[1];
    return analysis::FocusArea{std::max(0.0, cx - 0.05), std::max(0.0, cy - 0.05), 0.1, 0.1};
  }
  return std::nullopt;
}

}  // namespace

std::optional<analysis::FocusArea> read_focus_area(const std::string& path) {
  prepare_exiv2();
  try {
    auto image = Exiv2::ImageFactory::open(path);
    if (image.get() == nullptr) return std::nullopt;
    image->readMetadata();
    const Exiv2::ExifData& data = image->exifData();
    if (auto area = canon_area(data)) return area;
    if (auto area = sony_area(data)) return area;
    return nikon_area(data);
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace loupewise::preview
