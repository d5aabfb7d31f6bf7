#pragma once
// Choosing the embedded JPEG of a camera file from its bytes: the RAF header
// slots for Fujifilm files, otherwise the JPEG searches of jpeg_scan.h.
#include <optional>

#include "preview/jpeg_scan.h"

namespace loupewise::preview {

// Where the embedded JPEG lies, if anywhere, and whether the data was read
// as a RAF file (its failure text differs).
struct EmbeddedJpeg {
  std::optional<ByteRange> range;
  bool raf = false;
};

// True when the data starts with "FUJIFILMCCD-RAW".
bool is_raf(ByteReader& data);

// The JPEG named by a RAF header slot: offset and length as big-endian
// 32-bit values at `slot` and `slot` + 4. Used only when both are non-zero,
// the span lies inside the data and starts with FF D8.
std::optional<ByteRange> raf_slot_jpeg(ByteReader& data, std::size_t slot);

// RAF data: the slot at 84, then the slot at 68, then find_largest_jpeg.
// Anything else: find_largest_jpeg, then walk_markers_for_jpeg.
EmbeddedJpeg find_embedded_jpeg(ByteReader& data);
EmbeddedJpeg find_embedded_jpeg(Bytes data);

}  // namespace loupewise::preview
