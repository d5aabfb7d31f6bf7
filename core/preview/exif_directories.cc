#include "preview/exif_directories.h"

#include <algorithm>
#include <array>

#include "preview/raw_structure.h"

namespace loupewise::preview {
namespace {

constexpr std::uint16_t kExifIfdTag = 0x8769;

std::uint64_t value_size(std::uint16_t type, std::uint32_t count) {
  switch (type) {
    case 1: case 2: case 6: case 7: return count;
    case 3: case 8: return 2ull * count;
    case 4: case 9: case 11: case 13: return 4ull * count;
    case 5: case 10: case 12: return 8ull * count;
    default: return 0;
  }
}

// Tags whose values point at other parts of the file; the new stream does
// not hold what they point at.
bool links_elsewhere(std::uint16_t tag) {
  switch (tag) {
    case 0x0111:  // StripOffsets
    case 0x0144:  // TileOffsets
    case 0x014A:  // SubIFDs
    case 0x0201:  // JPEGInterchangeFormat
    case 0x8825:  // GPS IFD
    case 0xA005:  // Interoperability IFD
    case 0x927C:  // MakerNote
      return true;
    default:
      return false;
  }
}

// One directory entry as it is in the file: the 8 bytes of tag, type and
// count, the 4 bytes of the inline value or offset, and an outside value.
struct Entry {
  std::uint16_t tag = 0;
  std::array<std::uint8_t, 8> head{};
  std::array<std::uint8_t, 4> inline_value{};
  std::vector<std::uint8_t> value;  // empty: the value is inline
};

struct Directory {
  std::vector<Entry> entries;
  std::uint64_t exif_at = 0;  // IFD0: the EXIF IFD's offset, 0 when none
};

class Gatherer {
 public:
  Gatherer(ByteReader& file, std::size_t tiff_at, std::size_t length, bool big)
      : file_(file), at_(tiff_at), length_(length), r_{file, big} {}

  // The directory at `offset` of the stream with its kept entries; none
  // when it lies outside the stream.
  std::optional<Directory> directory(std::uint64_t offset) {
    if (offset > length_ || length_ - offset < 2) return std::nullopt;
    const std::uint64_t count = std::min<std::uint64_t>(r_.u16(at_ + offset), kMaxEntries);
    const std::uint64_t fits = (length_ - offset - 2) / 12;
    Directory out;
    for (std::uint64_t i = 0; i < std::min(count, fits) && !file_.error(); ++i) {
      const std::uint64_t slot = at_ + offset + 2 + 12 * i;
      Entry entry;
      entry.tag = r_.u16(slot);
      const std::uint16_t type = r_.u16(slot + 2);
      const std::uint64_t size = value_size(type, r_.u32(slot + 4));
      if (entry.tag == kExifIfdTag && (type == 4 || type == 13)) {
        out.exif_at = r_.u32(slot + 8);
      } else if (links_elsewhere(entry.tag) || (size == 0 && type > 13)) {
        continue;
      }
      for (int b = 0; b < 8; ++b) entry.head[b] = file_.at(slot + b);
      for (int b = 0; b < 4; ++b) entry.inline_value[b] = file_.at(slot + 8 + b);
      if (size > 4 && entry.tag != kExifIfdTag) {
        const std::uint64_t from = r_.u32(slot + 8);
        if (size > kExifValueLimit || from > length_ || size > length_ - from) continue;
        entry.value.resize(size);
        for (std::uint64_t b = 0; b < size; ++b) entry.value[b] = file_.at(at_ + from + b);
      }
      out.entries.push_back(std::move(entry));
    }
    return out;
  }

 private:
  ByteReader& file_;
  std::size_t at_;
  std::size_t length_;
  OrderedReader r_;
};

// Writes TIFF streams in one byte order.
struct Writer {
  std::vector<std::uint8_t> out;
  bool big = false;
  void u16(std::uint16_t v) {
    if (big) out.insert(out.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
    else out.insert(out.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  }
  void u32(std::uint32_t v) {
    u16(static_cast<std::uint16_t>(big ? v >> 16 : v));
    u16(static_cast<std::uint16_t>(big ? v : v >> 16));
  }
};

// The bytes a directory takes with its values, each value at an even offset.
std::uint64_t laid_out_size(const Directory& dir) {
  std::uint64_t size = 2 + 12 * dir.entries.size() + 4;
  for (const Entry& e : dir.entries) size += (e.value.size() + 1) & ~std::uint64_t{1};
  return size;
}

// Appends `dir` (at the writer's end) and its values; the EXIF IFD link is
// written as `exif_at`.
void lay_out(Writer& w, const Directory& dir, std::uint32_t exif_at) {
  std::uint64_t value_at = w.out.size() + 2 + 12 * dir.entries.size() + 4;
  w.u16(static_cast<std::uint16_t>(dir.entries.size()));
  for (const Entry& e : dir.entries) {
    w.out.insert(w.out.end(), e.head.begin(), e.head.end());
    if (e.tag == kExifIfdTag) {
      w.u32(exif_at);
    } else if (e.value.empty()) {
      w.out.insert(w.out.end(), e.inline_value.begin(), e.inline_value.end());
    } else {
      w.u32(static_cast<std::uint32_t>(value_at));
      value_at += (e.value.size() + 1) & ~std::uint64_t{1};
    }
  }
  w.u32(0);  // no next directory
  for (const Entry& e : dir.entries) {
    w.out.insert(w.out.end(), e.value.begin(), e.value.end());
    if (e.value.size() % 2) w.out.push_back(0);
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> gather_exif_directories(int fd, std::size_t file_size, std::size_t tiff_at,
                                                                 std::size_t length, ReadBudget& budget) {
  if (tiff_at > file_size || length > file_size - tiff_at || length < 8) return std::nullopt;
  ByteReader file(fd, file_size, kDirectoryWindow, &budget);
  const std::uint8_t a = file.at(tiff_at), b = file.at(tiff_at + 1);
  if (a != b || (a != 'I' && a != 'M')) return std::nullopt;
  const bool big = a == 'M';
  Gatherer gather(file, tiff_at, length, big);
  const std::uint64_t ifd0_at = OrderedReader{file, big}.u32(tiff_at + 4);
  Directory ifd0 = gather.directory(ifd0_at).value_or(Directory{});
  std::optional<Directory> exif;
  if (ifd0.exif_at && ifd0.exif_at != ifd0_at) exif = gather.directory(ifd0.exif_at);
  if (file.error()) return std::nullopt;
  if (!exif) std::erase_if(ifd0.entries, [](const Entry& e) { return e.tag == kExifIfdTag; });

  Writer w{{}, big};
  w.out.reserve(8 + laid_out_size(ifd0) + (exif ? laid_out_size(*exif) : 0));
  w.out.insert(w.out.end(), {a, a});
  w.u16(42);
  w.u32(8);
  lay_out(w, ifd0, static_cast<std::uint32_t>(8 + laid_out_size(ifd0)));
  if (exif) lay_out(w, *exif, 0);
  return std::move(w.out);
}

std::optional<std::size_t> find_tiff_header(int fd, std::size_t file_size, std::size_t limit, ReadBudget& budget) {
  const std::size_t end = std::min(file_size, limit);
  ByteReader file(fd, end, 64 * 1024, &budget);
  for (std::size_t i = 0; i + 4 <= end; ++i) {
    const std::uint8_t a = file.at(i);
    if (a != 'I' && a != 'M') continue;
    if (file.at(i + 1) != a) continue;
    const bool little = a == 'I';
    if (file.at(i + 2) == (little ? 42 : 0) && file.at(i + 3) == (little ? 0 : 42)) return i;
  }
  return std::nullopt;
}

}  // namespace loupewise::preview
