// The TIFF-based RAW walker: every IFD reachable from IFD0 through the
// chain, SubIFDs, the EXIF IFD and the maker notes whose preview
// directories are known, with loops cut by the set of visited offsets.
#include <deque>
#include <set>
#include <string_view>

#include "preview/raw_structure.h"

namespace loupewise::preview {
namespace {

// Which tags a directory is read for.
enum class Kind {
  Image,    // IFD0, its chain, SubIFDs, the EXIF IFD, Nikon's preview IFD
  Nikon,    // a Nikon maker note: 0x0011 names the preview IFD
  Olympus,  // an Olympus maker note: 0x2020 names the camera settings
  OlympusSettings,  // 0x0101 / 0x0102: the preview's start and length
  Pentax,   // a Pentax maker note: 0x0004 / 0x0003: the preview's start and length
};

struct Directory {
  std::uint64_t at = 0;    // file position of the entry count
  std::uint64_t base = 0;  // offsets in it count from here
  bool big_endian = false;
  Kind kind = Kind::Image;
  bool chain = false;  // its next-IFD pointer is followed (IFD0's chain)
};

struct Entry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  std::uint64_t value_at = 0;  // file position of the value
  std::uint64_t bytes = 0;     // the value's size
};

std::uint64_t type_size(std::uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;
    default: return 0;
  }
}

bool opaque_type(std::uint16_t type) { return type == 1 || type == 6 || type == 7; }

// JPEG compressions: old-style and new-style JPEG, and lossy DNG.
bool jpeg_compression(std::uint64_t c) { return c == 6 || c == 7 || c == 34892; }

constexpr std::uint16_t kRw2Magic = 0x55;

class TiffWalk {
 public:
  TiffWalk(ByteReader& data, std::uint16_t magic) : data_(data), out_(data.size()), rw2_(magic == kRw2Magic) {}

  std::optional<RawStructure> run(Directory first) {
    todo_.push_back(first);
    while (!todo_.empty() && !out_.failed()) {
      Directory d = todo_.front();
      todo_.pop_front();
      if (!visited_.insert(d.at).second) continue;  // a loop, or a directory named twice
      if (visited_.size() > kMaxDirectories) return std::nullopt;
      walk(d);
      if (data_.error()) return std::nullopt;
    }
    return out_.finish(data_);
  }

 private:
  bool inside(std::uint64_t at, std::uint64_t length) const { return at <= data_.size() && length <= data_.size() - at; }

  void follow(std::uint64_t offset, std::uint64_t base, bool big_endian, Kind kind, bool chain = false) {
    if (offset == 0) return;
    if (!inside(base + offset, 2)) return out_.fail();
    todo_.push_back({base + offset, base, big_endian, kind, chain});
  }

  // The unsigned values of an entry (SHORT, LONG, IFD, LONG8), at most
  // kMaxValues of them.
  std::vector<std::uint64_t> numbers(const Entry& e, const OrderedReader& r) {
    std::vector<std::uint64_t> out;
    if (e.count > kMaxValues) {
      out_.fail();
      return out;
    }
    const std::uint64_t width = type_size(e.type);
    for (std::uint64_t i = 0; i < e.count; ++i) {
      const std::uint64_t at = e.value_at + i * width;
      if (e.type == 3) out.push_back(r.u16(at));
      else if (e.type == 4 || e.type == 13) out.push_back(r.u32(at));
      else if (e.type == 16 || e.type == 18) out.push_back(r.u64(at));
    }
    return out;
  }

  void maker_note(const Entry& e, const Directory& d) {
    ByteReader& b = data_;
    auto text = [&](std::uint64_t at, std::string_view s) {
      if (!inside(at, s.size())) return false;
      for (std::size_t i = 0; i < s.size(); ++i)
        if (b.at(at + i) != static_cast<std::uint8_t>(s[i])) return false;
      return true;
    };
    auto order_at = [&](std::uint64_t at, bool& big) {
      if (text(at, "II")) big = false;
      else if (text(at, "MM")) big = true;
      else return false;
      return true;
    };
    const std::uint64_t m = e.value_at;
    bool big = d.big_endian;
    if (text(m, std::string_view("Nikon\0", 6)) && order_at(m + 10, big)) {
      follow(OrderedReader{b, big}.u32(m + 14), m + 10, big, Kind::Nikon);
    } else if (text(m, std::string_view("OLYMPUS\0", 8)) && order_at(m + 8, big)) {
      follow(12, m, big, Kind::Olympus);
    } else if (text(m, std::string_view("OM SYSTEM\0\0\0", 12)) && order_at(m + 12, big)) {
      follow(16, m, big, Kind::Olympus);
    } else if (text(m, std::string_view("AOC\0", 4))) {
      if (!order_at(m + 4, big)) big = d.big_endian;
      follow(m + 6 - d.base, d.base, big, Kind::Pentax);
    }
  }

  void walk(const Directory& d) {
    const OrderedReader r{data_, d.big_endian};
    const std::uint64_t count = r.u16(d.at);
    if (count > kMaxEntries || !inside(d.at, 2 + 12 * count)) return out_.fail();
    const bool has_next = d.chain && inside(d.at, 2 + 12 * count + 4);
    out_.explain(d.at, 2 + 12 * count + (has_next ? 4 : 0));

    std::uint64_t compression = 1;
    std::vector<std::uint64_t> strips, strip_sizes, tiles, tile_sizes;
    std::uint64_t jpeg_at = 0, jpeg_length = 0, preview_at = 0, preview_length = 0;
    for (std::uint64_t i = 0; i < count && !out_.failed(); ++i) {
      const std::uint64_t slot = d.at + 2 + 12 * i;
      Entry e{r.u16(slot), r.u16(slot + 2), r.u32(slot + 4), slot + 8, 0};
      e.bytes = type_size(e.type) * e.count;
      if (e.bytes == 0) continue;
      if (e.bytes > 4) {
        e.value_at = d.base + r.u32(slot + 8);
        if (!inside(e.value_at, e.bytes)) continue;  // a value outside the data says nothing
        if (!opaque_type(e.type)) out_.explain(e.value_at, e.bytes);
      }
      const auto one = [&] {
        auto v = numbers(e, r);
        return v.empty() ? std::uint64_t{0} : v[0];
      };
      switch (d.kind) {
        case Kind::Image:
          switch (e.tag) {
            case 0x0103: compression = one(); break;
            case 0x0111: strips = numbers(e, r); break;
            case 0x0117: strip_sizes = numbers(e, r); break;
            case 0x0144: tiles = numbers(e, r); break;
            case 0x0145: tile_sizes = numbers(e, r); break;
            case 0x0201: jpeg_at = one(); break;
            case 0x0202: jpeg_length = one(); break;
            case 0x014A:
              for (auto offset : numbers(e, r)) follow(offset, d.base, d.big_endian, Kind::Image);
              break;
            case 0x8769: follow(one(), d.base, d.big_endian, Kind::Image); break;
            case 0x927C: maker_note(e, d); break;
            case 0x002E:  // RW2's JpgFromRaw: the value is the JPEG
              if (rw2_ && e.type == 7 && e.bytes > 4) out_.candidate(e.value_at, e.bytes);
              break;
            default: break;
          }
          break;
        case Kind::Nikon:
          if (e.tag == 0x0011) follow(one(), d.base, d.big_endian, Kind::Image);
          break;
        case Kind::Olympus:
          if (e.tag == 0x2020) follow(e.type == 7 && e.bytes > 4 ? e.value_at - d.base : one(), d.base, d.big_endian,
                                      Kind::OlympusSettings);
          break;
        case Kind::OlympusSettings:
          if (e.tag == 0x0101) preview_at = one();
          if (e.tag == 0x0102) preview_length = one();
          break;
        case Kind::Pentax:
          if (e.tag == 0x0004) preview_at = one();
          if (e.tag == 0x0003) preview_length = one();
          break;
      }
    }
    if (jpeg_at && jpeg_length) out_.candidate(d.base + jpeg_at, jpeg_length);
    if (preview_at && preview_length) out_.candidate(d.base + preview_at, preview_length);
    image_data(strips, strip_sizes, compression, d.base);
    image_data(tiles, tile_sizes, compression, d.base);
    if (has_next) follow(r.u32(d.at + 2 + 12 * count), d.base, d.big_endian, Kind::Image, true);
  }

  // Strips or tiles: JPEG candidates under a JPEG compression, sensor data
  // otherwise. RW2 leaves its raw data's size out (0): it runs to the end.
  void image_data(const std::vector<std::uint64_t>& offsets, const std::vector<std::uint64_t>& sizes,
                  std::uint64_t compression, std::uint64_t base) {
    for (std::size_t i = 0; i < offsets.size() && i < sizes.size(); ++i) {
      const std::uint64_t at = base + offsets[i];
      const std::uint64_t length = sizes[i] == 0 && rw2_ && at < data_.size() ? data_.size() - at : sizes[i];
      out_.explain(at, length);
      if (jpeg_compression(compression)) out_.candidate(at, length);
    }
  }

  ByteReader& data_;
  StructureBuilder out_;
  bool rw2_;
  std::deque<Directory> todo_;
  std::set<std::uint64_t> visited_;
};

}  // namespace

std::optional<RawStructure> read_tiff_structure(ByteReader& data) {
  if (data.size() < 8) return std::nullopt;
  const std::uint8_t a = data.at(0), b = data.at(1);
  if (a != b || (a != 'I' && a != 'M')) return std::nullopt;
  const bool big = a == 'M';
  const OrderedReader r{data, big};
  const std::uint16_t magic = r.u16(2);
  // TIFF, Olympus ORF (RO, RS) and Panasonic RW2 (U).
  if (magic != 42 && magic != 0x4F52 && magic != 0x5352 && magic != kRw2Magic) return std::nullopt;
  const std::uint64_t first = r.u32(4);
  if (first < 8 || first >= data.size()) return std::nullopt;
  TiffWalk walk(data, magic);
  auto found = walk.run({first, 0, big, Kind::Image, true});
  if (found) found->explained.push_back({0, 8});
  return found;
}

}  // namespace loupewise::preview
