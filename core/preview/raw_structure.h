#pragma once
// What a camera file's own directories say about its bytes: where JPEGs
// should lie, and which spans they account for. The walkers read through a
// small-window ByteReader (its budget bounds them) and never look at image
// data itself. Each container has its walker:
//  - TIFF-based RAW (CR2, NEF, NRW, ARW, SR2, DNG, PEF, ORF, RW2, SRW, 3FR,
//    ERF, IIQ, MOS, MEF, KDC, DCR): the IFD chain, SubIFDs, the EXIF IFD,
//    the preview directories of Nikon, Olympus and Pentax maker notes, and
//    RW2's JpgFromRaw tag;
//  - CR3 (ISO base media boxes): track samples, and the PRVW and THMB boxes;
//  - CRW (Canon's CIFF heap): the JPEG records of every heap.
#include <optional>
#include <vector>

#include "preview/byte_reader.h"
#include "preview/jpeg_scan.h"

namespace loupewise::preview {

// A walk's findings. `candidates` are spans the structure names as JPEG or
// image data, as declared (a JPEG may end before its span does);
// `explained` are spans whose contents the structure accounts for besides
// them: directories, plain values, sensor data. Both lie inside the file.
struct RawStructure {
  std::vector<ByteRange> candidates;
  std::vector<ByteRange> explained;
};

// Bounds on what a walk takes from one file, so crafted counts, loops and
// nesting stay cheap.
inline constexpr std::size_t kMaxDirectories = 128;   // IFDs, heaps or boxes with children
inline constexpr std::size_t kMaxEntries = 1024;      // entries of one IFD or heap, boxes in all
inline constexpr std::size_t kMaxCandidates = 4096;   // in all
inline constexpr std::size_t kMaxValues = 65536;      // strips or tiles of one image
inline constexpr std::size_t kDirectoryWindow = 4096;  // bytes per directory read
inline constexpr std::size_t kDirectoryBudget = 256 * 1024;  // directory bytes read per file

// The walkers: the structure, or none when the data is not that container
// or its directories cannot be read (a read error, an entry count past the
// bounds, a directory outside the data).
std::optional<RawStructure> read_tiff_structure(ByteReader& data);
std::optional<RawStructure> read_bmff_structure(ByteReader& data);
std::optional<RawStructure> read_ciff_structure(ByteReader& data);

// The walker the data's first bytes call for (RAF is read elsewhere, by its
// header slots), or none.
std::optional<RawStructure> read_raw_structure(ByteReader& data);

// Collects findings with their bounds: spans are clipped to the data, empty
// ones dropped, and candidates past kMaxCandidates make the walk fail.
class StructureBuilder {
 public:
  explicit StructureBuilder(std::size_t data_size) : size_(data_size) {}
  void candidate(std::uint64_t begin, std::uint64_t length);
  void explain(std::uint64_t begin, std::uint64_t length);
  bool failed() const { return failed_; }
  void fail() { failed_ = true; }
  std::optional<RawStructure> finish(ByteReader& data);

 private:
  std::optional<ByteRange> clip(std::uint64_t begin, std::uint64_t length) const;
  std::size_t size_;
  bool failed_ = false;
  RawStructure out_;
};

// Fixed-width integers in the data's byte order.
struct OrderedReader {
  ByteReader& data;
  bool big_endian = false;
  std::uint16_t u16(std::uint64_t at) const;
  std::uint32_t u32(std::uint64_t at) const;
  std::uint64_t u64(std::uint64_t at) const;
};

}  // namespace loupewise::preview
