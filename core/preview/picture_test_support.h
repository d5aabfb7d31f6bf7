#pragma once
// Test pictures for the rendition tests: painted in two colours, encoded,
// given an EXIF orientation, and read back by libjpeg-turbo on its own (so
// a rendition is checked by another decoder than the one that made it).
#include <functional>
#include <string>
#include <string_view>

#include "preview/jpeg_rendition.h"

namespace loupewise::preview {

// A width × height picture, red where `red(x, y)` holds and blue elsewhere.
Picture painted(int width, int height, const std::function<bool(int x, int y)>& red);

// `picture` as a JPEG of quality 90.
std::string jpeg_of(const Picture& picture);

// `jpeg` with an APP1 "Exif" segment whose IFD0 declares `orientation`.
std::string with_orientation(const std::string& jpeg, int orientation);

// The picture in `jpeg`, decoded whole and upright as stored; empty when it
// cannot be read (the test fails then).
Picture decoded(std::string_view jpeg);

// Whether the pixel at (x, y) of `picture` reads as the red of `painted`.
bool red_at(const Picture& picture, int x, int y);

}  // namespace loupewise::preview
