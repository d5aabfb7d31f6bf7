#pragma once
// Synthetic pictures for the analysis tests.
#include <cstdint>
#include <functional>
#include <vector>

#include "analysis/picture.h"

namespace loupewise::analysis::testing {

// A grey picture whose value at (x, y) is `value(x, y)` clamped to 0..255.
Grey grey_of(int width, int height, const std::function<double(int, int)>& value);

// An RGB picture with every pixel at `value(x, y)` in all three channels.
Picture picture_of(int width, int height, const std::function<double(int, int)>& value);

// A scene with edges everywhere: a checkerboard of `cell`-pixel squares
// between 40 and 200, shifted by (dx, dy).
double checkerboard(int x, int y, int cell, int dx = 0, int dy = 0);

// `grey` blurred with a Gaussian of `sigma` pixels (separable, edges clamped).
Grey gaussian_blur(const Grey& grey, double sigma);

// `picture` encoded as a baseline JPEG of `quality`.
std::vector<std::uint8_t> encode_jpeg(const Picture& picture, int quality = 90);

}  // namespace loupewise::analysis::testing
