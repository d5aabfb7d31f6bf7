#include "analysis/difference_hash.h"

#include <array>
#include <bit>

namespace loupewise::analysis {

std::uint64_t difference_hash(const Grey& grey) {
  if (grey.width <= 0 || grey.height <= 0) return 0;
  constexpr int kCols = 9, kRows = 8;
  std::array<double, kCols * kRows> cell{};
  for (int r = 0; r < kRows; ++r) {
    const int y0 = r * grey.height / kRows, y1 = std::max(y0 + 1, (r + 1) * grey.height / kRows);
    for (int c = 0; c < kCols; ++c) {
      const int x0 = c * grey.width / kCols, x1 = std::max(x0 + 1, (c + 1) * grey.width / kCols);
      std::uint64_t sum = 0;
      for (int y = y0; y < y1 && y < grey.height; ++y)
        for (int x = x0; x < x1 && x < grey.width; ++x) sum += grey.at(x, y);
      cell[r * kCols + c] = static_cast<double>(sum) / ((y1 - y0) * (x1 - x0));
    }
  }
  std::uint64_t hash = 0;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c + 1 < kCols; ++c) {
      hash <<= 1;
      if (cell[r * kCols + c] > cell[r * kCols + c + 1]) hash |= 1;
    }
  return hash;
}

int hash_distance(std::uint64_t a, std::uint64_t b) { return std::popcount(a ^ b); }

}  // namespace loupewise::analysis
