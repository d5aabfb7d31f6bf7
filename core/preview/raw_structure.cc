/*
 * Gathers a walk's spans, clipped to the file, and assembles integers in either byte order. Spans
 * go in through candidate and explain; finish then moves them out, so it is called once, at the
 * end.
 */
#include "preview/raw_structure.h"

#include <algorithm>

namespace loupewise::preview {

std::optional<ByteRange> StructureBuilder::clip(std::uint64_t begin, std::uint64_t length) const {
  if (begin >= size_ || length == 0) return std::nullopt;
  // Capping the length first keeps the sum from wrapping: with size_ 1000, begin 900 and length
  // 0xFFFFFFFFFFFFFFFF, the end is 1000.
  const std::uint64_t end = std::min<std::uint64_t>(size_, begin + std::min<std::uint64_t>(length, size_));
  return ByteRange{static_cast<std::size_t>(begin), static_cast<std::size_t>(end)};
}

void StructureBuilder::candidate(std::uint64_t begin, std::uint64_t length) {
  auto range = clip(begin, length);
  if (!range) return;
  if (out_.candidates.size() >= kMaxCandidates) {
    failed_ = true;
    return;
  }
  out_.candidates.push_back(*range);
}

void StructureBuilder::explain(std::uint64_t begin, std::uint64_t length) {
  if (auto range = clip(begin, length)) out_.explained.push_back(*range);
}

std::optional<RawStructure> StructureBuilder::finish(ByteReader& data) {
  if (failed_ || data.error()) return std::nullopt;
  return std::move(out_);
}

std::uint16_t OrderedReader::u16(std::uint64_t at) const {
  const std::uint16_t a = data.at(at), b = data.at(at + 1);
  return big_endian ? static_cast<std::uint16_t>(a << 8 | b) : static_cast<std::uint16_t>(b << 8 | a);
}

std::uint32_t OrderedReader::u32(std::uint64_t at) const {
  // Widened before the shift, so a high half of 0x8000 or more stays unsigned. Bytes 12 34 56 78
  // give 0x12345678 big-endian and 0x78563412 otherwise.
  const std::uint32_t a = u16(at), b = u16(at + 2);
  return big_endian ? a << 16 | b : b << 16 | a;
}

std::uint64_t OrderedReader::u64(std::uint64_t at) const {
  const std::uint64_t a = u32(at), b = u32(at + 4);
  return big_endian ? a << 32 | b : b << 32 | a;
}

}  // namespace loupewise::preview
