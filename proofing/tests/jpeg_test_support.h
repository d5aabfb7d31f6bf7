#pragma once
#include <string>

namespace loupewise::proofing::testing {

// A real baseline JPEG of the given size, its pixels varied by `seed` so
// different seeds give different bytes. `noise` (0 to 255) adds grain, which
// makes the file as large as a camera preview of that size.
std::string make_jpeg(int width, int height, int seed = 0, int noise = 0);

}  // namespace loupewise::proofing::testing
