#pragma once
// Byte fixtures for the preview tests: small JPEG streams with the structure
// cameras write, and the containers they sit in.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/temp_dir_test_support.h"

namespace loupewise::preview::fixtures {

using Buffer = std::vector<std::uint8_t>;

// FF `marker` with a big-endian length and `body`.
Buffer segment(std::uint8_t marker, const Buffer& body);

struct JpegShape {
  std::size_t entropy_bytes = 1000;  // size of the entropy-coded data of each scan
  std::uint8_t frame = 0xC0;         // C0 baseline, C2 progressive, C3 lossless…
  int scans = 1;                     // further scans are preceded by a DHT segment
  Buffer app1;                       // an APP1 body (e.g. Exif with a thumbnail)
  std::uint8_t seed = 1;             // varies the entropy bytes
};

// A complete JPEG: SOI, APP1 (when given), DQT, frame header, DHT, scans
// whose entropy data holds stuffed FF 00 pairs and restart markers, EOI.
Buffer jpeg(const JpegShape& shape);

// One TIFF directory entry. Values of more than four bytes go to a data
// area after the directories. `child` names another directory whose offset
// becomes the value (a LONG), as for the EXIF IFD pointer.
struct TiffEntry {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  Buffer data;
  int child = -1;
};

struct TiffIfd {
  std::vector<TiffEntry> entries;
  int next = -1;  // index of the next directory in the chain (IFD1)
};

// A little-endian TIFF stream; directory 0 is IFD0.
Buffer tiff(const std::vector<TiffIfd>& ifds);

// Entry helpers: ASCII text with its NUL (or the raw bytes given), SHORT,
// LONG, RATIONAL and SRATIONAL values.
TiffEntry ascii(std::uint16_t tag, const std::string& text);
TiffEntry raw_ascii(std::uint16_t tag, const std::string& bytes);
TiffEntry short_value(std::uint16_t tag, std::uint16_t value);
TiffEntry long_value(std::uint16_t tag, std::uint32_t value);
TiffEntry rational(std::uint16_t tag, std::uint32_t n, std::uint32_t d);
TiffEntry srational(std::uint16_t tag, std::int32_t n, std::int32_t d);

// An APP1 Exif body: "Exif\0\0" and a little-endian TIFF whose IFD0 holds
// Make, Model and the EXIF IFD (ExposureTime 1/250, FNumber 28/10), and an
// IFD1 pointing at `thumbnail`, which is stored inside the segment.
Buffer exif_app1(const std::string& make, const std::string& model, const Buffer& thumbnail);

// An APP1 Exif body whose IFD0 holds the camera's Rating `stars` and the
// EXIF IFD (ExposureTime 1/60).
Buffer exif_app1_rated(std::uint16_t stars);

// A HEIF file as cameras write it, cut down to its metadata: the brands,
// a meta box whose item 1 is the EXIF block `exif` ("Exif\0\0" and a TIFF
// stream), kept in mdat. No picture item.
Buffer heif_with_exif(const Buffer& exif);

// Bytes that look like sensor data: no FF D8 FF, no FF D9 anywhere.
Buffer sensor_data(std::size_t size, std::uint8_t seed = 7);

Buffer concat(std::initializer_list<Buffer> parts);

// A RAF file: the 15-byte magic, a header up to 160 bytes with the slots at
// 68 and 84 set to (offset, length) pairs, then `body` from byte 160.
Buffer raf(std::uint32_t off84, std::uint32_t len84, std::uint32_t off68, std::uint32_t len68, const Buffer& body);

void write_file(const std::filesystem::path& path, const Buffer& bytes);

// A temporary folder for the files one test writes.
class ScratchFolder {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }
  // Writes `bytes` as `name` in the folder and returns its path.
  std::filesystem::path write(const std::string& name, const Buffer& bytes) const;

 private:
  testing::TempDir dir_;
};

}  // namespace loupewise::preview::fixtures
