#pragma once
#include <string>

namespace loupewise::proofing::testing {

// A real baseline JPEG of the given size, its pixels varied by `seed` so
// different seeds give different bytes.
std::string make_jpeg(int width, int height, int seed = 0);

}  // namespace loupewise::proofing::testing
