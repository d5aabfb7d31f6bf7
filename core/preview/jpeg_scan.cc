#include "preview/jpeg_scan.h"

namespace loupewise::preview {
namespace {

constexpr std::uint8_t kMarker = 0xFF;
constexpr std::uint8_t kSoi = 0xD8;
constexpr std::uint8_t kEoi = 0xD9;
constexpr std::uint8_t kSos = 0xDA;

bool is_restart(std::uint8_t m) { return m >= 0xD0 && m <= 0xD7; }

// Every start-of-frame code: C0..CF without DHT (C4), JPG (C8) and DAC (CC).
bool is_frame_header(std::uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// Frames a web view can show: baseline, extended sequential, progressive.
bool is_displayable_frame(std::uint8_t m) { return m == 0xC0 || m == 0xC1 || m == 0xC2; }

std::uint16_t be16(ByteReader& data, std::size_t at) {
  return static_cast<std::uint16_t>(data.at(at) << 8 | data.at(at + 1));
}

// Outcome of walking one start: the JPEG's end (exclusive) or, on failure,
// how far the walk got (for the work budget).
struct Walk {
  bool ok = false;
  std::size_t pos = 0;
};

Walk fail_at(std::size_t pos) { return {false, pos}; }

// Where entropy-coded data starting at `t` stops: at an end of image (ok,
// position after it), at another marker (not ok, position of its FF), or
// at the end of the data (not ok, the data's size). Stuffed FF 00 pairs,
// restart markers and fill bytes are part of the data.
Walk scan_entropy(ByteReader& data, std::size_t t) {
  const std::size_t n = data.size();
  while (true) {
    t = data.find_ff(t, n);
    if (t + 1 >= n) return fail_at(n);
    const std::uint8_t x = data.at(t + 1);
    if (x == 0x00 || is_restart(x)) {
      t += 2;
    } else if (x == kMarker) {
      t += 1;
    } else if (x == kEoi) {
      return {true, t + 2};
    } else {
      return fail_at(t);
    }
  }
}

// Walks the JPEG that starts with FF D8 at `start` strictly by its structure.
Walk walk_strict(ByteReader& data, std::size_t start) {
  const std::size_t n = data.size();
  std::size_t q = start + 2;
  bool seen_frame = false;
  bool seen_scan = false;
  while (true) {
    if (q >= n || data.at(q) != kMarker) return fail_at(q);
    while (q < n && data.at(q) == kMarker) ++q;  // fill bytes before a marker code
    if (q >= n) return fail_at(q);
    const std::uint8_t m = data.at(q);
    const std::size_t r = q;  // position of the marker code
    if (m == kEoi && seen_scan) return {true, r + 1};
    if (m == 0x00 || m == kSoi || m == kEoi) return fail_at(r);
    if (m == 0x01 || is_restart(m)) {
      q = r + 1;
      continue;
    }
    if (is_frame_header(m)) {
      if (seen_frame || !is_displayable_frame(m)) return fail_at(r);
      seen_frame = true;
    }
    if (m == kSos && !seen_frame) return fail_at(r);
    if (r + 2 >= n) return fail_at(r);
    const std::size_t length = be16(data, r + 1);
    if (length < 2 || r + 1 + length > n) return fail_at(r);
    q = r + 1 + length;
    if (m != kSos) continue;
    seen_scan = true;

    // Entropy-coded data: an end of image finishes the JPEG; any other
    // marker (tables or the next scan of a progressive JPEG) is walked on.
    Walk entropy = scan_entropy(data, q);
    if (entropy.ok || entropy.pos >= n) return entropy;
    q = entropy.pos;
  }
}

// The loose walk of the fallback search from FF D8 at `p`.
Walk walk_loose(ByteReader& data, std::size_t p) {
  const std::size_t n = data.size();
  std::size_t q = p + 2;
  if (q >= n) return fail_at(q);
  while (true) {
    std::size_t r = data.find_ff(q, n);
    while (r < n && data.at(r) == kMarker) ++r;
    if (r >= n) return fail_at(n);
    const std::uint8_t m = data.at(r);
    if (m == 0x01 || m == kSoi || is_restart(m)) {
      q = r + 1;
      if (q >= n) return fail_at(q);
      continue;
    }
    if (m == kEoi) return {true, r + 1};
    if (m == kSos) return scan_entropy(data, r + 1);
    if (r + 2 >= n) return fail_at(r);
    const std::size_t length = be16(data, r + 1);
    if (length < 2) return fail_at(r);
    const std::size_t next = r + 1 + length;
    if (next >= n) return fail_at(r);
    q = next;
  }
}

void keep_larger(std::optional<ByteRange>& best, ByteRange candidate) {
  if (!best || candidate.size() > best->size()) best = candidate;
}

}  // namespace

std::size_t failed_walk_budget(std::size_t data_size) { return 4 * data_size + (std::size_t{1} << 20); }

std::optional<ByteRange> find_largest_jpeg(ByteReader& data) {
  const std::size_t n = data.size();
  std::optional<ByteRange> best;
  std::size_t budget = failed_walk_budget(n);
  std::size_t pos = 0;
  while (pos + 3 < n) {
    const std::size_t p = data.find_ff(pos, n - 3);
    if (p + 3 >= n) break;
    if (data.at(p + 1) != kSoi || data.at(p + 2) != kMarker) {
      pos = p + 1;
      continue;
    }
    Walk walk = walk_strict(data, p);
    if (walk.ok) {
      keep_larger(best, {p, walk.pos});
      pos = walk.pos;
      continue;
    }
    const std::size_t spent = walk.pos - p;
    if (spent > budget) break;
    budget -= spent;
    pos = p + 1;
  }
  return best;
}

std::optional<ByteRange> jpeg_at(ByteReader& data, std::size_t start) {
  const std::size_t n = data.size();
  if (start >= n || n - start <= 3) return std::nullopt;
  if (data.at(start) != kMarker || data.at(start + 1) != kSoi || data.at(start + 2) != kMarker) return std::nullopt;
  Walk walk = walk_strict(data, start);
  if (!walk.ok) return std::nullopt;
  return ByteRange{start, walk.pos};
}

std::optional<ByteRange> walk_markers_for_jpeg(ByteReader& data) {
  const std::size_t n = data.size();
  if (n < 2) return std::nullopt;
  std::optional<ByteRange> best;
  std::size_t budget = failed_walk_budget(n);
  std::size_t i = 0;
  while (i + 1 < n) {
    std::size_t p = i;
    while (true) {
      p = data.find_ff(p, n - 1);
      if (p + 1 >= n || data.at(p + 1) == kSoi) break;
      ++p;
    }
    if (p + 1 >= n) break;
    Walk walk = walk_loose(data, p);
    if (walk.ok) {
      ByteRange candidate{p, walk.pos};
      keep_larger(best, candidate);
      if (candidate.size() > 99'999) break;
      i = walk.pos;
      continue;
    }
    const std::size_t spent = walk.pos > p ? walk.pos - p : 0;
    if (spent > budget) break;
    budget -= spent;
    i = p + 2;
  }
  return best;
}

std::optional<ByteRange> find_largest_jpeg(Bytes data) {
  ByteReader reader(data);
  return find_largest_jpeg(reader);
}

std::optional<ByteRange> walk_markers_for_jpeg(Bytes data) {
  ByteReader reader(data);
  return walk_markers_for_jpeg(reader);
}

}  // namespace loupewise::preview
