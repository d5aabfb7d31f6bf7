#include "preview/embedded_jpeg.h"

#include <cstring>

namespace loupewise::preview {
namespace {

std::uint32_t be32(Bytes data, std::size_t at) {
  return std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 | std::uint32_t{data[at + 2]} << 8 |
         std::uint32_t{data[at + 3]};
}

}  // namespace

bool is_raf(Bytes data) {
  static constexpr char kMagic[] = "FUJIFILMCCD-RAW";
  return data.size() >= 15 && std::memcmp(data.data(), kMagic, 15) == 0;
}

std::optional<ByteRange> raf_slot_jpeg(Bytes data, std::size_t slot) {
  if (data.size() < slot + 8) return std::nullopt;
  const std::uint64_t offset = be32(data, slot);
  const std::uint64_t length = be32(data, slot + 4);
  if (offset == 0 || length == 0) return std::nullopt;
  if (offset + length > data.size() || offset + 2 > data.size()) return std::nullopt;
  if (data[offset] != 0xFF || data[offset + 1] != 0xD8) return std::nullopt;
  return ByteRange{static_cast<std::size_t>(offset), static_cast<std::size_t>(offset + length)};
}

EmbeddedJpeg find_embedded_jpeg(Bytes data) {
  if (is_raf(data)) {
    auto range = raf_slot_jpeg(data, 84);
    if (!range) range = raf_slot_jpeg(data, 68);
    if (!range) range = find_largest_jpeg(data);
    return {range, true};
  }
  auto range = find_largest_jpeg(data);
  if (!range) range = walk_markers_for_jpeg(data);
  return {range, false};
}

}  // namespace loupewise::preview
