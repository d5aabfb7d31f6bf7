#include "preview/exif_directories.h"

#include <algorithm>
#include <cstring>

#include "preview/raw_structure.h"

namespace loupewise::preview {
namespace {

std::uint64_t value_size(std::uint16_t type, std::uint32_t count) {
  switch (type) {
    case 1: case 2: case 6: case 7: return count;
    case 3: case 8: return 2ull * count;
    case 4: case 9: case 11: case 13: return 4ull * count;
    case 5: case 10: case 12: return 8ull * count;
    default: return 0;
  }
}

class Gatherer {
 public:
  Gatherer(ByteReader& file, std::size_t tiff_at, SparseTiff& out, bool big)
      : file_(file), at_(tiff_at), out_(out), r_{file, big} {}

  // Copies [offset, offset + length) of the stream when it lies inside it.
  bool copy(std::uint64_t offset, std::uint64_t length) {
    if (offset > out_.size || length > out_.size - offset) return false;
    for (std::uint64_t i = 0; i < length; ++i) out_.bytes.get()[offset + i] = file_.at(at_ + offset + i);
    return true;
  }

  // Copies the directory at `offset` with its values; the EXIF IFD pointer
  // of IFD0 is returned (0 when none).
  std::uint64_t directory(std::uint64_t offset) {
    if (!copy(offset, 2)) return 0;
    const std::uint64_t count = std::min<std::uint64_t>(r_.u16(at_ + offset), kMaxEntries);
    const std::uint64_t table = 12 * count;
    if (!copy(offset + 2, std::min<std::uint64_t>(table + 4, out_.size - offset - 2))) return 0;
    std::uint64_t exif = 0;
    for (std::uint64_t i = 0; i < count && !file_.error(); ++i) {
      const std::uint64_t slot = at_ + offset + 2 + 12 * i;
      const std::uint16_t tag = r_.u16(slot), type = r_.u16(slot + 2);
      const std::uint64_t size = value_size(type, r_.u32(slot + 4));
      if (tag == 0x8769 && (type == 4 || type == 13)) exif = r_.u32(slot + 8);
      if (size > 4 && size <= kExifValueLimit) copy(r_.u32(slot + 8), size);
    }
    return exif;
  }

 private:
  ByteReader& file_;
  std::size_t at_;
  SparseTiff& out_;
  OrderedReader r_;
};

}  // namespace

std::optional<SparseTiff> gather_exif_directories(int fd, std::size_t file_size, std::size_t tiff_at, std::size_t length,
                                                  ReadBudget& budget) {
  if (tiff_at > file_size || length > file_size - tiff_at || length < 8) return std::nullopt;
  ByteReader file(fd, file_size, kDirectoryWindow, &budget);
  const std::uint8_t a = file.at(tiff_at), b = file.at(tiff_at + 1);
  if (a != b || (a != 'I' && a != 'M')) return std::nullopt;
  SparseTiff out;
  out.bytes.reset(static_cast<std::uint8_t*>(std::calloc(length, 1)));
  if (!out.bytes) return std::nullopt;
  out.size = length;
  Gatherer gather(file, tiff_at, out, a == 'M');
  gather.copy(0, 8);
  const std::uint64_t ifd0 = OrderedReader{file, a == 'M'}.u32(tiff_at + 4);
  if (const std::uint64_t exif = gather.directory(ifd0); exif && exif != ifd0) gather.directory(exif);
  if (file.error()) return std::nullopt;
  return out;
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
