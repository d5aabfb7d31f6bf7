#pragma once
// Grid-sized copies of uploaded photos, so a client's phone loads a small
// picture per cell instead of every full preview.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace loupewise::proofing {

// The long side a grid picture aims at; the result is at least this long.
inline constexpr int kThumbnailLongSide = 480;

// A smaller JPEG of `jpeg` made with libjpeg-turbo's scaled decoding and fast DCT: the
// smallest scale whose long side is still at least `long_side`. Nothing when
// that scale would not halve the photo (it is small enough to show as it is).
// An error when the bytes cannot be decoded or encoded.
std::expected<std::optional<std::string>, std::string> make_thumbnail(std::string_view jpeg,
                                                                      int long_side = kThumbnailLongSide);

}  // namespace loupewise::proofing
