#pragma once
// The bytes of a file's TIFF stream that its EXIF fields come from,
// gathered with small positioned reads instead of reading or mapping the
// whole file: the header, IFD0 and the EXIF IFD, each with its entries'
// values. Every other byte of the stream reads as zero, so a TIFF parser
// handed the image sees those two directories as they are in the file and
// nothing else.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "preview/byte_reader.h"

namespace loupewise::preview {

// Values larger than this are left out (maker notes, embedded pictures,
// colour profiles): the fields read from IFD0 and the EXIF IFD are small.
inline constexpr std::size_t kExifValueLimit = 4096;

// A zero-filled stream of `size` bytes holding the gathered directories.
// Zero pages cost no memory until written, so the size may be a file's.
struct SparseTiff {
  std::unique_ptr<std::uint8_t, decltype(&std::free)> bytes{nullptr, &std::free};
  std::size_t size = 0;
};

// The directories of the TIFF stream of `length` bytes at `tiff_at` in the
// open file `fd` of `file_size` bytes. None when no byte-order header is
// there, a read fails or the reads pass `budget`. Directories or values
// outside the stream are left out, as a parser would.
std::optional<SparseTiff> gather_exif_directories(int fd, std::size_t file_size, std::size_t tiff_at, std::size_t length,
                                                  ReadBudget& budget);

// Where the first TIFF byte-order header ("II*\0" or "MM\0*") starts among
// the first `limit` bytes of the open file, read through a small window.
std::optional<std::size_t> find_tiff_header(int fd, std::size_t file_size, std::size_t limit, ReadBudget& budget);

}  // namespace loupewise::preview
