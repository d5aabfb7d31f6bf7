#pragma once
// The small picture a camera stores in a JPEG's EXIF block (the IFD1
// thumbnail, about 160×120), found and handed on as its own bytes: nothing
// is decoded or re-encoded. The filmstrip shows these instead of the
// camera-sized pictures they stand for.
#include <cstdint>
#include <optional>
#include <vector>

#include "preview/byte_reader.h"

namespace loupewise::preview {

// How many bytes from the start of a JPEG hold every APP1 segment a camera
// writes before its picture: the thumbnail lies within them.
inline constexpr std::size_t kExifThumbnailHead = 128 * 1024;

struct ExifThumbnail {
  Bytes jpeg;           // the thumbnail's bytes, FF D8 first; a view into the head
  int orientation = 1;  // the EXIF orientation (1 to 8) of the main picture
};

// The EXIF thumbnail of the JPEG whose first bytes are `head`: the first
// APP1 "Exif" segment before the picture data whose IFD1 names a JPEG
// thumbnail lying wholly inside that segment. None for anything else
// (not a JPEG, no EXIF, no IFD1, offsets out of range, a thumbnail that is
// not a JPEG). Never reads outside `head`.
std::optional<ExifThumbnail> find_exif_thumbnail(Bytes head);

// The EXIF orientation (1 to 8) the JPEG whose first bytes are `head`
// declares in IFD0 of its first APP1 "Exif" segment; 1 without one.
int jpeg_orientation(Bytes head);

// The thumbnail as a file of its own. When the main picture is stored
// turned (orientation 2 to 8), a small APP1 segment carrying that
// orientation follows its start marker, so viewers turn the thumbnail the
// way they turn the picture.
std::vector<std::uint8_t> exif_thumbnail_file(const ExifThumbnail& thumbnail);

}  // namespace loupewise::preview
