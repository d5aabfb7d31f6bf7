#pragma once
// One EXIF tag's value as stored in the file, independent of the reader
// library, and the record of display texts read from one picture.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace loupewise::preview {

// TIFF field types by their numbers in the file.
enum class TiffType : std::uint16_t {
  Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, SByte = 6, Undefined = 7,
  SShort = 8, SLong = 9, SRational = 10, Float = 11, Double = 12, Ifd = 13,
};

struct TagValue {
  TiffType type = TiffType::Undefined;
  std::string bytes;                                            // Ascii and Undefined: the raw bytes
  std::vector<std::int64_t> integers;                           // the eight integer types and Ifd
  std::vector<std::pair<std::int64_t, std::int64_t>> rationals;  // Rational, SRational
  std::vector<double> reals;                                     // Float, Double
};

// The camera and exposure data of one picture as display texts; every field
// may be absent.
struct ExtractedExif {
  std::optional<std::string> camera_make;
  std::optional<std::string> camera_model;
  std::optional<std::string> lens_model;
  std::optional<std::string> shutter_speed;
  std::optional<std::string> aperture;
  std::optional<std::uint32_t> iso;
  std::optional<std::string> focal_length;
  std::optional<std::string> exposure_compensation;
  std::optional<std::string> capture_time;
  std::optional<std::string> original_file_name;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  // The stars the camera stored (EXIF Rating or embedded xmp:Rating), -1
  // for rejected; kept out of the stored EXIF text.
  std::optional<int> camera_rating;
  // When and with which body the picture was taken (capture_time.h), kept
  // out of the stored EXIF text too.
  std::optional<std::string> capture_instant;
  std::optional<std::string> camera_body;

  bool operator==(const ExtractedExif&) const = default;
};

}  // namespace loupewise::preview
