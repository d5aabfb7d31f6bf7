#pragma once
// Finding JPEG streams inside a camera file's bytes. The searches read
// through a ByteReader, so a file is searched through a fixed window and
// nothing is copied.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "preview/byte_reader.h"

namespace loupewise::preview {

// A half-open range [begin, end) of byte positions.
struct ByteRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t size() const { return end - begin; }
  bool operator==(const ByteRange&) const = default;
};

// The largest complete JPEG in `data`. A start-of-image marker (FF D8 FF)
// counts only when walking its segments by their declared lengths reaches a
// baseline, extended or progressive frame header (C0, C1, C2), a scan, and
// entropy-coded data that runs to an end-of-image marker (stuffed bytes and
// restart markers passed over, further tables and scans followed). The JPEG
// ends at that marker, so a thumbnail inside APP1 does not cut it short and
// a lossless (C3) sensor stream is never taken. A start that fails is passed
// by one byte; after a JPEG the search resumes at its end. Among JPEGs the
// largest wins, the earlier on a tie.
std::optional<ByteRange> find_largest_jpeg(ByteReader& data);
std::optional<ByteRange> find_largest_jpeg(Bytes data);

// The JPEG that find_largest_jpeg takes when its search reaches `start`:
// FF D8 FF there, walked by the same rule. None when the walk fails.
std::optional<ByteRange> jpeg_at(ByteReader& data, std::size_t start);

// The fallback search for files where find_largest_jpeg finds nothing: from
// each FF D8 it follows marker segments loosely (skipping to the next FF),
// reads one scan, and takes the span up to its end marker. Keeps the largest
// span and stops at once when one is larger than 99,999 bytes.
std::optional<ByteRange> walk_markers_for_jpeg(ByteReader& data);
std::optional<ByteRange> walk_markers_for_jpeg(Bytes data);

// Both searches share this bound on the bytes spent walking starts that turn
// out not to be JPEGs, so crafted data (many starts leading into one long
// scan) cannot make a search quadratic. Real camera files stay far below it;
// past it a search ends with what it has found so far.
std::size_t failed_walk_budget(std::size_t data_size);

}  // namespace loupewise::preview
