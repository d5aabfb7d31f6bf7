#pragma once
#include <string>

namespace loupewise::proofing::testing {

// A real baseline JPEG of the given size, its pixels varied by `seed` so
// different seeds give different bytes. `noise` (0 to 255) adds grain, which
// makes the file as large as a camera preview of that size.
std::string make_jpeg(int width, int height, int seed = 0, int noise = 0);

// A real grey progressive JPEG of the given size with `scans` scans (2 to
// 127): a DC scan, then AC scans, with refinement scans past 64.
std::string make_progressive_jpeg(int width, int height, int scans, int quality = 90);

// A colour progressive JPEG with full-resolution chroma (4:4:4): the most
// coefficient memory a picture of this size can ask for.
std::string make_progressive_colour_jpeg(int width, int height);

// `jpeg` with the size its frame header declares changed to `width` x
// `height`; the data still holds the original picture.
std::string with_declared_size(std::string jpeg, int width, int height);

}  // namespace loupewise::proofing::testing
