#include "analysis/tile_sharpness.h"

#include <algorithm>
#include <cstdint>

namespace loupewise::analysis {

float SharpnessMap::best() const { return tiles.empty() ? 0.0f : *std::max_element(tiles.begin(), tiles.end()); }

SharpnessMap tile_sharpness(const Grey& grey, int columns, int rows) {
  if (grey.width < 3 || grey.height < 3 || columns < 1 || rows < 1) return {};
  columns = std::clamp(columns, 1, grey.width / 3);
  rows = std::clamp(rows, 1, grey.height / 3);
  std::uint64_t total = 0;
  for (std::uint8_t v : grey.value) total += v;
  const double mean = static_cast<double>(total) / grey.value.size();
  // A black frame has nothing to scale; its Laplacian is noise anyway.
  const double scale = mean < 1.0 ? 1.0 : 128.0 / mean;

  // Per tile: the sum and the sum of squares of the Laplacian, and the count.
  const std::size_t count = static_cast<std::size_t>(columns) * rows;
  std::vector<double> sum(count), squares(count);
  std::vector<std::uint32_t> n(count);
  std::vector<int> tile_of_x(grey.width);
  for (int x = 0; x < grey.width; ++x) tile_of_x[x] = std::min(columns - 1, x * columns / grey.width);
  for (int y = 1; y + 1 < grey.height; ++y) {
    const int tile_row = std::min(rows - 1, y * rows / grey.height);
    const std::uint8_t* above = &grey.value[static_cast<std::size_t>(y - 1) * grey.width];
    const std::uint8_t* here = above + grey.width;
    const std::uint8_t* below = here + grey.width;
    for (int x = 1; x + 1 < grey.width; ++x) {
      const int laplacian = above[x] + below[x] + here[x - 1] + here[x + 1] - 4 * here[x];
      const std::size_t t = static_cast<std::size_t>(tile_row) * columns + tile_of_x[x];
      sum[t] += laplacian;
      squares[t] += static_cast<double>(laplacian) * laplacian;
      ++n[t];
    }
  }
  SharpnessMap map{columns, rows, std::vector<float>(count)};
  for (std::size_t t = 0; t < count; ++t) {
    if (n[t] == 0) continue;
    const double m = sum[t] / n[t];
    const double variance = std::max(0.0, squares[t] / n[t] - m * m);
    map.tiles[t] = static_cast<float>(variance * scale * scale);
  }
  return map;
}

}  // namespace loupewise::analysis
