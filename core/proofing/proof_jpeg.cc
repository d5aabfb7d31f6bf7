#include "proofing/proof_jpeg.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include "preview/exif_thumbnail.h"
#include "preview/jpeg_rendition.h"

namespace loupewise::proofing {
namespace {

// Larger files are not previews; reading one whole would only waste memory.
constexpr std::uintmax_t kLargestSource = 256ull * 1024 * 1024;

constexpr int kMaxAttempts = 8;
constexpr double kShrink = 0.85;
constexpr int kMinSide = 320;
// Qualities in whole percent: the first try, the lowest searched, the last resort.
constexpr int kFirstLevel = 92;
constexpr int kLowLevel = 35;
constexpr int kLastResortLevel = 30;
// How the size of a JPEG falls as the quantisation scale grows, for typical
// photos: d ln(bytes) / d ln(scale). Only the first guess uses it.
constexpr double kSizeSlope = -0.66;
// The long side a preview is decoded at to check it is a JPEG.
constexpr int kCheckLongSide = 64;

using Encoded = std::expected<std::string, std::string>;

struct Encoding {
  int level = 0;
  std::string bytes;
};

// The quantisation scale (percent) the JPEG encoder uses at a quality level.
double quant_scale(double level) { return level < 50 ? 5000 / level : 200 - 2 * level; }
double level_of_scale(double scale) { return scale > 100 ? 5000 / scale : (200 - scale) / 2; }

// The level at which the size is expected to meet `limit`: the line through
// the two nearest encodings (log size against log scale), or through the one
// too large with the typical slope.
double predicted_level(const std::optional<Encoding>& fit, const Encoding& over, std::size_t limit) {
  const double x2 = std::log(quant_scale(over.level));
  const double y2 = std::log(static_cast<double>(over.bytes.size()));
  double slope = kSizeSlope;
  if (fit) {
    const double x1 = std::log(quant_scale(fit->level));
    const double y1 = std::log(static_cast<double>(fit->bytes.size()));
    if (x1 != x2 && y1 != y2) slope = (y1 - y2) / (x1 - x2);
  }
  return level_of_scale(std::exp(x2 + (std::log(static_cast<double>(limit)) - y2) / slope));
}

const std::string& smaller(const std::string& a, const std::string& b) { return b.size() < a.size() ? b : a; }

// `picture` as JPEG at the highest whole-percent quality that fits, searched
// from predictions of the size (a prediction that did not halve the levels
// left is followed by a halving); else the smaller of the encodings at 0.3
// and the lowest tried.
Encoded encode_within(const preview::Picture& picture, std::size_t limit) {
  auto first = preview::encode_jpeg(picture, kFirstLevel);
  if (!first) return first;
  if (first->size() <= limit) return first;
  std::optional<Encoding> fit;
  Encoding over{kFirstLevel, std::move(*first)};
  int previous_span = INT32_MAX;
  bool predicted = false;
  for (;;) {
    const int lowest = fit ? fit->level + 1 : kLowLevel;
    if (lowest >= over.level) break;
    const int remaining = over.level - lowest;
    const bool predict = !(predicted && remaining * 2 > previous_span);
    previous_span = remaining;
    predicted = predict;
    const double guess = predict ? std::floor(predicted_level(fit, over, limit))
                                 : std::floor((lowest + over.level - 1) / 2.0);
    const int level = std::min(over.level - 1, std::max(lowest, std::isfinite(guess) ? static_cast<int>(guess) : lowest));
    auto bytes = preview::encode_jpeg(picture, level);
    if (!bytes) return bytes;
    if (bytes->size() <= limit) fit = Encoding{level, std::move(*bytes)};
    else over = Encoding{level, std::move(*bytes)};
  }
  if (fit) return std::move(fit->bytes);
  auto last = preview::encode_jpeg(picture, kLastResortLevel);
  if (!last) return last;
  return smaller(*last, over.bytes);
}

}  // namespace

std::expected<std::string, std::string> proof_within(const std::string& jpeg, std::size_t limit) {
  const preview::Bytes head(reinterpret_cast<const std::uint8_t*>(jpeg.data()),
                            std::min(jpeg.size(), preview::kExifThumbnailHead));
  const int orientation = preview::jpeg_orientation(head);
  // A small preview goes as it is, once a cheap decode has shown it is a JPEG.
  const bool small = !jpeg.empty() && jpeg.size() <= limit;
  auto decoded = preview::decode_scaled(jpeg, small ? kCheckLongSide : kProofLongSide, orientation);
  if (!decoded) return std::unexpected("The photo's preview is not a usable JPEG: " + decoded.error());
  if (small) return jpeg;

  int width = decoded->width;
  int height = decoded->height;
  std::optional<std::string> best;
  for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
    std::optional<preview::Picture> resized;
    if (attempt > 0) {
      auto made = preview::decode_scaled(jpeg, std::max(1, std::max(width, height)), orientation);
      if (!made) return std::unexpected("The photo's preview is not a usable JPEG: " + made.error());
      resized = std::move(*made);
    }
    auto encoded = encode_within(resized ? *resized : *decoded, limit);
    if (!encoded) return encoded;
    if (encoded->size() <= limit) return encoded;
    if (!best || encoded->size() < best->size()) best = std::move(*encoded);
    width = static_cast<int>(std::lround(width * kShrink));
    height = static_cast<int>(std::lround(height * kShrink));
    if (width < kMinSide || height < kMinSide) break;
  }
  return best ? std::move(*best) : jpeg;
}

std::expected<std::string, std::string> read_preview_file(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return std::unexpected("The photo's preview file cannot be read: " + error.message());
  if (size > kLargestSource) return std::unexpected("The photo's preview file is too large to be a preview");
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    return std::unexpected("The photo's preview file cannot be read");
  return bytes;
}

std::expected<std::string, std::string> proof_of_file(const std::string& path, std::size_t limit) {
  auto bytes = read_preview_file(path);
  if (!bytes) return bytes;
  return proof_within(*bytes, limit);
}

}  // namespace loupewise::proofing
