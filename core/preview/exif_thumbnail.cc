#include "preview/exif_thumbnail.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace loupewise::preview {
namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kThumbnailOffsetTag = 0x0201;
constexpr std::uint16_t kThumbnailLengthTag = 0x0202;
constexpr std::uint16_t kShortType = 3;
constexpr std::uint16_t kLongType = 4;
constexpr std::size_t kEntrySize = 12;

// Reads the integers of one TIFF stream in its byte order; every read is
// checked against the stream's end.
class TiffView {
 public:
  explicit TiffView(Bytes tiff) : tiff_(tiff) {
    if (tiff.size() >= 8 && tiff[0] == 'I' && tiff[1] == 'I') little_ = true;
    else if (tiff.size() >= 8 && tiff[0] == 'M' && tiff[1] == 'M') little_ = false;
    else tiff_ = {};
  }

  std::optional<std::uint32_t> u16(std::size_t at) const { return read(at, 2); }
  std::optional<std::uint32_t> u32(std::size_t at) const { return read(at, 4); }

  // The value of an entry holding one SHORT or LONG; none for other types.
  std::optional<std::uint32_t> integer(std::size_t entry) const {
    const auto type = u16(entry + 2);
    if (type == kShortType) return u16(entry + 8);
    if (type == kLongType) return u32(entry + 8);
    return std::nullopt;
  }

  std::size_t size() const { return tiff_.size(); }
  Bytes bytes() const { return tiff_; }

 private:
  std::optional<std::uint32_t> read(std::size_t at, std::size_t width) const {
    if (at > tiff_.size() || width > tiff_.size() - at) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      const std::uint32_t byte = tiff_[at + (little_ ? width - 1 - i : i)];
      value = (value << 8) | byte;
    }
    return value;
  }

  Bytes tiff_;
  bool little_ = true;
};

// The entries of the directory at `offset`: where the first starts and how
// many there are, when they all lie inside the stream with the next-link after them.
std::optional<std::pair<std::size_t, std::size_t>> directory(const TiffView& tiff, std::uint32_t offset) {
  const auto count = tiff.u16(offset);
  if (!count) return std::nullopt;
  const std::size_t first = std::size_t{offset} + 2;
  if (first + *count * kEntrySize + 4 > tiff.size()) return std::nullopt;
  return std::pair{first, std::size_t{*count}};
}

// The orientation IFD0 holds (1 to 8); 1 without a valid one.
int orientation_in(const TiffView& tiff, std::pair<std::size_t, std::size_t> ifd0) {
  int orientation = 1;
  for (std::size_t i = 0; i < ifd0.second; ++i) {
    const std::size_t entry = ifd0.first + i * kEntrySize;
    if (tiff.u16(entry) != kOrientationTag || tiff.u16(entry + 2) != kShortType) continue;
    if (const auto value = tiff.u16(entry + 8); value && *value >= 1 && *value <= 8) orientation = int(*value);
  }
  return orientation;
}

// Where IFD0 of a TIFF stream lies: its offset and its entries.
struct FirstDirectory {
  std::uint32_t offset = 0;
  std::pair<std::size_t, std::size_t> entries;
};

std::optional<FirstDirectory> first_directory(const TiffView& tiff) {
  if (tiff.u16(2) != 42u) return std::nullopt;
  const auto offset = tiff.u32(4);
  if (!offset) return std::nullopt;
  const auto entries = directory(tiff, *offset);
  if (!entries) return std::nullopt;
  return FirstDirectory{*offset, *entries};
}

// The IFD0 orientation of a TIFF stream; none when it has no IFD0.
std::optional<int> orientation_in_tiff(Bytes bytes) {
  const TiffView tiff(bytes);
  const auto ifd0 = first_directory(tiff);
  if (!ifd0) return std::nullopt;
  return orientation_in(tiff, ifd0->entries);
}

// The first answer `read` gives for the TIFF stream of an APP1 "Exif"
// segment before the picture data of the JPEG whose first bytes are `head`.
template <typename T, typename Read>
std::optional<T> first_in_exif_segments(Bytes head, Read read) {
  if (head.size() < 4 || head[0] != 0xFF || head[1] != 0xD8) return std::nullopt;
  std::size_t pos = 2;
  while (pos + 4 <= head.size()) {
    if (head[pos] != 0xFF) return std::nullopt;
    const std::uint8_t marker = head[pos + 1];
    if (marker == 0xFF) {  // fill byte before a marker
      ++pos;
      continue;
    }
    // The picture data starts (or the stream ends): no metadata follows.
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;
    const std::size_t length = (std::size_t{head[pos + 2]} << 8) | head[pos + 3];
    if (length < 2 || pos + 2 + length > head.size()) return std::nullopt;
    const Bytes body = head.subspan(pos + 4, length - 2);
    static constexpr char kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    if (marker == 0xE1 && body.size() > sizeof kExif && std::memcmp(body.data(), kExif, sizeof kExif) == 0) {
      if (auto found = read(body.subspan(sizeof kExif))) return found;
    }
    pos += 2 + length;
  }
  return std::nullopt;
}

std::optional<ExifThumbnail> thumbnail_in_tiff(Bytes bytes) {
  const TiffView tiff(bytes);
  const auto ifd0 = first_directory(tiff);
  if (!ifd0) return std::nullopt;

  const int orientation = orientation_in(tiff, ifd0->entries);

  const auto ifd1_offset = tiff.u32(ifd0->entries.first + ifd0->entries.second * kEntrySize);
  if (!ifd1_offset || *ifd1_offset == 0 || *ifd1_offset == ifd0->offset) return std::nullopt;
  const auto ifd1 = directory(tiff, *ifd1_offset);
  if (!ifd1) return std::nullopt;
  std::optional<std::uint32_t> offset, length;
  for (std::size_t i = 0; i < ifd1->second; ++i) {
    const std::size_t entry = ifd1->first + i * kEntrySize;
    const auto tag = tiff.u16(entry);
    if (tag == kThumbnailOffsetTag) offset = tiff.integer(entry);
    if (tag == kThumbnailLengthTag) length = tiff.integer(entry);
  }
  if (!offset || !length || *length < 4 || *offset > tiff.size() || *length > tiff.size() - *offset)
    return std::nullopt;
  const Bytes jpeg = tiff.bytes().subspan(*offset, *length);
  if (jpeg[0] != 0xFF || jpeg[1] != 0xD8) return std::nullopt;
  return ExifThumbnail{jpeg, orientation};
}

}  // namespace

std::optional<ExifThumbnail> find_exif_thumbnail(Bytes head) {
  return first_in_exif_segments<ExifThumbnail>(head, thumbnail_in_tiff);
}

int jpeg_orientation(Bytes head) { return first_in_exif_segments<int>(head, orientation_in_tiff).value_or(1); }

std::vector<std::uint8_t> exif_thumbnail_file(const ExifThumbnail& thumbnail) {
  std::vector<std::uint8_t> file;
  if (thumbnail.orientation == 1) {
    file.assign(thumbnail.jpeg.begin(), thumbnail.jpeg.end());
    return file;
  }
  // SOI, then APP1: "Exif\0\0", a big-endian TIFF header and an IFD0 with
  // one entry (orientation, SHORT, one value) and no next directory.
  const auto o = static_cast<std::uint8_t>(thumbnail.orientation);
  const std::array<std::uint8_t, 38> head = {
      0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0,    0,    'M',
      'M',  0x00, 0x2A, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x01, 0x12, 0x00, 0x03,
      0x00, 0x00, 0x00, 0x01, 0x00, o,    0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  file.reserve(head.size() + thumbnail.jpeg.size() - 2);
  file.insert(file.end(), head.begin(), head.end());
  file.insert(file.end(), thumbnail.jpeg.begin() + 2, thumbnail.jpeg.end());
  return file;
}

}  // namespace loupewise::preview
