#include "preview/embedded_jpeg.h"

#include <string_view>

namespace loupewise::preview {
namespace {

std::uint32_t be32(ByteReader& data, std::size_t at) {
  return std::uint32_t{data.at(at)} << 24 | std::uint32_t{data.at(at + 1)} << 16 |
         std::uint32_t{data.at(at + 2)} << 8 | std::uint32_t{data.at(at + 3)};
}

}  // namespace

bool is_raf(ByteReader& data) {
  static constexpr std::string_view kMagic = "FUJIFILMCCD-RAW";
  if (data.size() < kMagic.size()) return false;
  for (std::size_t i = 0; i < kMagic.size(); ++i)
    if (data.at(i) != static_cast<std::uint8_t>(kMagic[i])) return false;
  return true;
}

std::optional<ByteRange> raf_slot_jpeg(ByteReader& data, std::size_t slot) {
  if (data.size() < slot + 8) return std::nullopt;
  const std::uint64_t offset = be32(data, slot);
  const std::uint64_t length = be32(data, slot + 4);
  if (offset == 0 || length == 0) return std::nullopt;
  if (offset + length > data.size() || offset + 2 > data.size()) return std::nullopt;
  if (data.at(offset) != 0xFF || data.at(offset + 1) != 0xD8) return std::nullopt;
  return ByteRange{static_cast<std::size_t>(offset), static_cast<std::size_t>(offset + length)};
}

EmbeddedJpeg find_embedded_jpeg(ByteReader& data) {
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

EmbeddedJpeg find_embedded_jpeg(Bytes data) {
  ByteReader reader(data);
  return find_embedded_jpeg(reader);
}

}  // namespace loupewise::preview
