#pragma once
// Finding a RAW file's embedded JPEG from its structure: the directories
// are read with small positioned reads, every JPEG they name is checked by
// its own bytes with the rule of find_largest_jpeg, and only the chosen
// JPEG is read whole. The answer is the one the whole-file search gives: a
// JPEG is chosen only when no span of the file that the structure leaves
// unexplained is large enough to hold a larger one.
#include <cstdint>
#include <optional>
#include <vector>

#include "preview/byte_reader.h"
#include "preview/jpeg_scan.h"

namespace loupewise::preview {

struct LocatedJpeg {
  ByteRange range;                  // where the JPEG lies in the file
  std::vector<std::uint8_t> bytes;  // its bytes
};

// The embedded JPEG of the open file `fd` of `size` bytes, chosen by its
// structure: RAF's header slots (84, then 68), or the JPEGs named by the
// directories of a TIFF-based RAW, a CR3 or a CRW file. None when the file
// is none of these, its structure cannot be read, no candidate is a
// complete displayable JPEG, the structure leaves room for a larger one, or
// a read fails: the caller then searches the whole file. Directory reads
// are bounded by kDirectoryBudget and candidate reads by the file's size;
// every byte read is added to `count.used`.
std::optional<LocatedJpeg> locate_by_structure(int fd, std::size_t size, ReadBudget& count);

// The largest span of [0, size) that `explained` does not cover.
std::size_t largest_unexplained(std::vector<ByteRange> explained, std::size_t size);

}  // namespace loupewise::preview
