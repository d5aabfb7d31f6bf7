// The CR3 walker: ISO base media boxes. Track samples (the full-size JPEG
// and the sensor data, located by each track's chunk offsets and sample
// sizes) and the PRVW and THMB boxes are the candidates; metadata boxes
// are explained; mdat is explained only where a track's samples lie.
#include <array>
#include <string_view>

#include "preview/raw_structure.h"

namespace loupewise::preview {
namespace {

using Uuid = std::array<std::uint8_t, 16>;
// Canon's metadata box (CNCV, CMT1…, THMB) inside moov.
constexpr Uuid kCanonUuid = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0, 0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};
// The preview box: eight bytes, then PRVW.
constexpr Uuid kPreviewUuid = {0xea, 0xf4, 0x2b, 0x5e, 0x1c, 0x98, 0x4b, 0x88, 0xb9, 0xfb, 0xb7, 0xdc, 0x40, 0x6e, 0x4d, 0x16};

constexpr std::size_t kMaxDepth = 16;

struct Track {
  std::vector<std::uint64_t> chunks;
  std::vector<std::uint64_t> sizes;
  std::uint64_t fixed_size = 0;  // stsz's size of every sample, or 0
  std::uint64_t sample_count = 0;
};

class BmffWalk {
 public:
  explicit BmffWalk(ByteReader& data) : data_(data), r_{data, true}, out_(data.size()) {}

  std::optional<RawStructure> run() {
    boxes(0, data_.size(), 0, nullptr);
    return out_.finish(data_);
  }

 private:
  std::string_view type_at(std::uint64_t at) {
    for (int i = 0; i < 4; ++i) type_[i] = static_cast<char>(data_.at(at + i));
    return {type_.data(), 4};
  }

  bool is(std::uint64_t at, const Uuid& uuid) {
    for (std::size_t i = 0; i < uuid.size(); ++i)
      if (data_.at(at + i) != uuid[i]) return false;
    return true;
  }

  // The children of a box lie in [begin, end).
  void boxes(std::uint64_t begin, std::uint64_t end, std::size_t depth, Track* track) {
    if (depth > kMaxDepth || ++directories_ > kMaxDirectories) return out_.fail();
    std::uint64_t pos = begin;
    while (end - pos >= 8 && !out_.failed() && !data_.error()) {
      if (++boxes_ > kMaxEntries) return out_.fail();
      std::uint64_t size = r_.u32(pos);
      std::uint64_t header = 8;
      if (size == 1) {
        if (end - pos < 16) return out_.fail();
        size = r_.u64(pos + 8);
        header = 16;
      } else if (size == 0) {
        size = end - pos;
      }
      if (size < header || size > end - pos) return out_.fail();
      box(type_at(pos + 4), pos, header, size, depth, track);
      pos += size;
    }
  }

  void box(std::string_view type, std::uint64_t at, std::uint64_t header, std::uint64_t size, std::size_t depth,
           Track* track) {
    const std::uint64_t body = at + header, end = at + size;
    if (type == "moov" || type == "mdia" || type == "minf" || type == "stbl" || type == "dinf" || type == "edts") {
      out_.explain(at, header);
      boxes(body, end, depth + 1, track);
    } else if (type == "trak") {
      out_.explain(at, header);
      Track own;
      boxes(body, end, depth + 1, &own);
      samples(own);
    } else if (type == "uuid") {
      if (size >= header + 16 && is(body, kCanonUuid)) {
        out_.explain(at, header + 16);
        boxes(body + 16, end, depth + 1, track);
      } else if (size >= header + 24 && is(body, kPreviewUuid)) {
        out_.explain(at, header + 24);
        boxes(body + 24, end, depth + 1, track);
      }  // any other uuid box is left unexplained
    } else if (type == "PRVW" || type == "THMB") {
      // A small header (sizes of the picture), then the JPEG to the box's end.
      std::uint64_t jpeg = at + 24;
      for (std::uint64_t p = body; p + 1 < end && p < body + 32; ++p)
        if (data_.at(p) == 0xFF && data_.at(p + 1) == 0xD8) {
          jpeg = p;
          break;
        }
      if (jpeg >= end) return;
      out_.explain(at, jpeg - at);
      out_.candidate(jpeg, end - jpeg);
    } else if (type == "mdat") {
      out_.explain(at, header);
    } else if (type == "free" || type == "skip") {
      // unexplained: anything may hide in it
    } else {
      out_.explain(at, size);
      if (track) table(type, body, end, *track);
    }
  }

  // The sample tables of a track: chunk offsets and sample sizes.
  void table(std::string_view type, std::uint64_t body, std::uint64_t end, Track& track) {
    auto entries = [&](std::uint64_t first, std::uint64_t count, std::uint64_t width, std::vector<std::uint64_t>& into) {
      if (count > kMaxCandidates || first + count * width > end) return out_.fail();
      for (std::uint64_t i = 0; i < count; ++i)
        into.push_back(width == 8 ? r_.u64(first + i * 8) : r_.u32(first + i * 4));
    };
    if (end - body < 12) return;
    if (type == "stco") entries(body + 8, r_.u32(body + 4), 4, track.chunks);
    if (type == "co64") entries(body + 8, r_.u32(body + 4), 8, track.chunks);
    if (type == "stsz") {
      track.fixed_size = r_.u32(body + 4);
      track.sample_count = r_.u32(body + 8);
      if (track.fixed_size == 0) entries(body + 12, track.sample_count, 4, track.sizes);
    }
  }

  // One sample per chunk, or every sample in the only chunk; other layouts
  // stay unexplained.
  void samples(const Track& track) {
    auto size_of = [&](std::size_t i) { return track.fixed_size ? track.fixed_size : track.sizes[i]; };
    const std::size_t count = track.fixed_size ? track.sample_count : track.sizes.size();
    if (track.chunks.size() == count) {
      for (std::size_t i = 0; i < count; ++i) sample(track.chunks[i], size_of(i));
    } else if (track.chunks.size() == 1 && count <= kMaxCandidates) {
      std::uint64_t at = track.chunks[0];
      for (std::size_t i = 0; i < count; ++i) {
        sample(at, size_of(i));
        at += size_of(i);
      }
    }
  }

  void sample(std::uint64_t at, std::uint64_t size) {
    out_.explain(at, size);
    out_.candidate(at, size);
  }

  ByteReader& data_;
  OrderedReader r_;
  StructureBuilder out_;
  std::array<char, 4> type_{};
  std::size_t directories_ = 0;
  std::size_t boxes_ = 0;
};

}  // namespace

std::optional<RawStructure> read_bmff_structure(ByteReader& data) {
  if (data.size() < 8) return std::nullopt;
  return BmffWalk(data).run();
}

}  // namespace loupewise::preview
