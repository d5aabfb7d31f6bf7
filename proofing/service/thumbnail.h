#pragma once
// Grid-sized copies of uploaded photos, so a client's phone loads a small
// picture per cell instead of every full preview.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "service/jpeg_check.h"

namespace loupewise::proofing {

// The long side a grid picture aims at; the result is at least this long.
inline constexpr int kThumbnailLongSide = 480;

struct CheckedPhoto {
  JpegSize size;
  std::optional<std::string> grid_copy;  // none when the photo is small enough to show as it is
};

// Checks an upload and makes its grid copy with one decode: the header is
// judged first (jpeg_check.h), then the data decoded at the smallest of 1/2,
// 1/4 and 1/8 whose long side stays at least `long_side`, and encoded at
// quality 82. A photo that no such scale halves gets no copy; its data is
// then decoded at 1/8 only to check it. Fails with what is wrong.
std::expected<CheckedPhoto, std::string> check_photo(std::string_view jpeg, const JpegLimits& limits = {},
                                                     int long_side = kThumbnailLongSide);

// The grid copy of `jpeg` alone, as check_photo makes it.
std::expected<std::optional<std::string>, std::string> make_thumbnail(std::string_view jpeg,
                                                                      int long_side = kThumbnailLongSide);

}  // namespace loupewise::proofing
