#pragma once
// The bytes of a file's TIFF stream that its EXIF fields come from,
// gathered with small positioned reads instead of reading or mapping the
// whole file: IFD0 and the EXIF IFD, each with its entries' values, laid
// out again as a small TIFF stream of their own. A TIFF parser handed it
// sees those two directories as they are in the file and nothing else, and
// the memory it takes is what was read, whatever the file's size.
#include <cstdint>
#include <optional>
#include <vector>

#include "preview/byte_reader.h"

namespace loupewise::preview {

// Values larger than this are left out (maker notes, embedded pictures,
// colour profiles): the fields read from IFD0 and the EXIF IFD are small.
inline constexpr std::size_t kExifValueLimit = 4096;

// The directories of the TIFF stream of `length` bytes at `tiff_at` in the
// open file `fd` of `file_size` bytes, as a TIFF stream in the file's byte
// order: the header, IFD0 (its next-IFD link cleared), its values, then the
// EXIF IFD and its values. Left out, as entries: values outside the stream
// or larger than kExifValueLimit, entries of unknown type with values of
// their own, and the links to other data (strips, tiles, SubIFDs, GPS and
// interoperability IFDs, the maker note, a JPEG thumbnail). None when no
// byte-order header is there, a read fails or the reads pass `budget`.
std::optional<std::vector<std::uint8_t>> gather_exif_directories(int fd, std::size_t file_size, std::size_t tiff_at,
                                                                 std::size_t length, ReadBudget& budget);

// Where the first TIFF byte-order header ("II*\0" or "MM\0*") starts among
// the first `limit` bytes of the open file, read through a small window.
std::optional<std::size_t> find_tiff_header(int fd, std::size_t file_size, std::size_t limit, ReadBudget& budget);

}  // namespace loupewise::preview
