#include "preview/exif_reader.h"

#include <exiv2/bmffimage.hpp>
#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/logging.h"
#include "preview/capture_time.h"
#include "preview/exif_directories.h"
#include "preview/exiv2_setup.h"
#include "preview/exif_render.h"
#include "preview/raw_structure.h"

namespace loupewise::preview {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::preview::extractor";
constexpr std::size_t kHeadBytes = 4096;
constexpr std::size_t kFallbackBytes = 2'000'000;

bool starts_with(Bytes data, std::string_view magic, std::size_t at = 0) {
  return data.size() >= at + magic.size() && std::memcmp(data.data() + at, magic.data(), magic.size()) == 0;
}

bool is_tiff_header(Bytes data, std::size_t at = 0) {
  return starts_with(data, std::string_view("II*\0", 4), at) || starts_with(data, std::string_view("MM\0*", 4), at);
}

bool names_heif_brand(Bytes head) {
  if (!starts_with(head, "ftyp", 4)) return false;
  std::uint64_t box = std::uint64_t{head[0]} << 24 | head[1] << 16 | head[2] << 8 | head[3];
  std::size_t end = std::min<std::size_t>(head.size(), box);
  auto brand_at = [&](std::size_t at) { return starts_with(head, "mif1", at) || starts_with(head, "msf1", at); };
  if (end >= 12 && brand_at(8)) return true;  // major brand
  for (std::size_t at = 16; at + 4 <= end; at += 4)  // compatible brands after the minor version
    if (brand_at(at)) return true;
  return false;
}

TagValue tag_value(const Exiv2::Value& value) {
  TagValue out;
  out.type = static_cast<TiffType>(value.typeId());
  const long count = value.count();
  switch (out.type) {
    case TiffType::Ascii:
    case TiffType::Undefined: {
      std::vector<Exiv2::byte> buf(static_cast<std::size_t>(value.size()));
      if (!buf.empty()) value.copy(buf.data(), Exiv2::invalidByteOrder);
      out.bytes.assign(buf.begin(), buf.end());
      break;
    }
    case TiffType::Rational:
      if (auto* v = dynamic_cast<const Exiv2::URationalValue*>(&value))
        for (auto [n, d] : v->value_) out.rationals.emplace_back(n, d);
      break;
    case TiffType::SRational:
      if (auto* v = dynamic_cast<const Exiv2::RationalValue*>(&value))
        for (auto [n, d] : v->value_) out.rationals.emplace_back(n, d);
      break;
    case TiffType::Float:
      for (long i = 0; i < count; ++i) out.reals.push_back(value.toFloat(i));
      break;
    case TiffType::Double:
      if (auto* v = dynamic_cast<const Exiv2::DoubleValue*>(&value)) out.reals.assign(v->value_.begin(), v->value_.end());
      break;
    default:
      for (long i = 0; i < count; ++i) out.integers.push_back(value.toLong(i));
      break;
  }
  return out;
}

// The record from parsed EXIF data: IFD0 ("Image") and the EXIF directory
// ("Photo") only.
ExtractedExif take_fields(const Exiv2::ExifData& data) {
  auto find = [&](std::uint16_t tag, const char* group) -> std::optional<TagValue> {
    auto it = data.findKey(Exiv2::ExifKey(tag, group));
    if (it == data.end()) return std::nullopt;
    return tag_value(it->value());
  };
  auto text = [&](std::uint16_t tag, const char* group, std::string (*render)(const TagValue&)) {
    auto v = find(tag, group);
    return v ? std::optional<std::string>(render(*v)) : std::nullopt;
  };
  auto number = [&](std::uint16_t tag, const char* group) {
    auto v = find(tag, group);
    return v ? first_unsigned(*v) : std::nullopt;
  };
  ExtractedExif out;
  out.camera_make = text(0x010F, "Image", render_generic);
  out.camera_model = text(0x0110, "Image", render_generic);
  out.lens_model = text(0xA434, "Photo", render_generic);
  out.shutter_speed = text(0x829A, "Photo", render_exposure_time);
  out.aperture = text(0x829D, "Photo", render_decimal);
  out.iso = number(0x8827, "Photo");
  out.focal_length = text(0x920A, "Photo", render_decimal);
  out.exposure_compensation = text(0x9204, "Photo", render_decimal);
  out.capture_time = text(0x9003, "Photo", render_date_time);
  out.original_file_name = text(0x010E, "Image", render_generic);
  out.width = number(0x0100, "Image");
  out.height = number(0x0101, "Image");
  auto raw_text = [&](std::uint16_t tag, const char* group) {
    auto v = find(tag, group);
    return v && v->type == TiffType::Ascii ? v->bytes : std::string();
  };
  out.capture_instant = capture_time_text(raw_text(0x9003, "Photo"), raw_text(0x9291, "Photo"), raw_text(0x9011, "Photo"));
  out.camera_body = camera_body_text(raw_text(0x010F, "Image"), raw_text(0x0110, "Image"), raw_text(0xA431, "Photo"));
  if (auto stars = find(0x4746, "Image"); stars && !stars->integers.empty())
    out.camera_rating = static_cast<int>(stars->integers.front());
  return out;
}

// The camera's xmp:Rating from a file's embedded XMP ("1", "-1", "3.0"),
// nothing when absent or not a number.
std::optional<int> xmp_rating(const Exiv2::XmpData& data) {
  auto it = data.findKey(Exiv2::XmpKey("Xmp.xmp.Rating"));
  if (it == data.end()) return std::nullopt;
  try {
    std::size_t used = 0;
    const double stars = std::stod(it->toString(), &used);
    if (used == 0 || stars < -1 || stars > 5) return std::nullopt;
    return static_cast<int>(stars);
  } catch (...) {
    return std::nullopt;
  }
}

Exiv2::Image::AutoPtr image_for(Container container, Exiv2::BasicIo::AutoPtr io) {
  switch (container) {
    case Container::Tiff: return Exiv2::Image::AutoPtr(new Exiv2::TiffImage(io, false));
    case Container::Jpeg: return Exiv2::Image::AutoPtr(new Exiv2::JpegImage(io, false));
    case Container::Png: return Exiv2::Image::AutoPtr(new Exiv2::PngImage(io, false));
    case Container::Heif: return Exiv2::Image::AutoPtr(new Exiv2::BmffImage(io, false));
    case Container::WebP: return Exiv2::Image::AutoPtr(new Exiv2::WebPImage(io));
    case Container::Unknown: break;
  }
  return Exiv2::Image::AutoPtr();
}

// Parses through the container's reader; nothing when the container is
// unknown, exiv2 rejects it or it holds no EXIF data.
std::optional<ExtractedExif> read_container(Container container, Exiv2::BasicIo::AutoPtr io) {
  auto image = image_for(container, io);
  if (!image.get()) return std::nullopt;
  try {
    image->readMetadata();
  } catch (const Exiv2::AnyError&) {
    return std::nullopt;
  }
  // A file rated in the camera holds the EXIF Rating, an embedded
  // xmp:Rating, or both; the EXIF one is taken first.
  std::optional<int> stars = xmp_rating(image->xmpData());
  if (image->exifData().empty()) {
    if (!stars) return std::nullopt;
    return ExtractedExif{.camera_rating = stars};
  }
  ExtractedExif record = take_fields(image->exifData());
  if (!record.camera_rating) record.camera_rating = stars;
  return record;
}

// An open file and its size; the descriptor is closed with the object.
// Its reads are small and scattered (a head, directories, values), so the
// kernel is told not to read ahead of them.
struct OpenFile {
  int fd = -1;
  std::size_t size = 0;
  explicit OpenFile(const std::filesystem::path& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0) size = static_cast<std::size_t>(std::max<off_t>(info.st_size, 0));
    if (fd >= 0) (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);
  }
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
};

// Up to `limit` bytes from the start of the file, read with one request.
std::optional<std::vector<std::uint8_t>> read_head(const OpenFile& file, std::size_t limit) {
  if (file.fd < 0) return std::nullopt;
  std::vector<std::uint8_t> buf(std::min(file.size, limit), 0);
  ssize_t got = buf.empty() ? 0 : ::pread(file.fd, buf.data(), buf.size(), 0);
  if (got < 0) return std::nullopt;
  buf.resize(static_cast<std::size_t>(got));
  return buf;
}

// A TIFF file's EXIF record, parsed by exiv2 from its directories alone
// (the rest of the file is neither read nor mapped).
std::optional<ExtractedExif> read_tiff_file(const OpenFile& file) {
  ReadBudget budget{0, kDirectoryBudget};
  auto gathered = gather_exif_directories(file.fd, file.size, 0, file.size, budget);
  if (!gathered) return std::nullopt;
  return read_container(Container::Tiff, Exiv2::BasicIo::AutoPtr(new Exiv2::MemIo(gathered->data(),
                                                                                  static_cast<long>(gathered->size()))));
}

// The first TIFF header within the file's first `limit` bytes, parsed as
// bare TIFF from its directories.
std::optional<ExtractedExif> read_first_tiff(const OpenFile& file, std::size_t limit) {
  if (file.fd < 0) return std::nullopt;
  ReadBudget budget{0, limit + kDirectoryBudget};
  auto at = find_tiff_header(file.fd, file.size, limit, budget);
  if (!at) return std::nullopt;
  auto gathered = gather_exif_directories(file.fd, file.size, *at, std::min(file.size, limit) - *at, budget);
  if (!gathered) return std::nullopt;
  Exiv2::ExifData exif;
  try {
    Exiv2::ByteOrder order =
        Exiv2::ExifParser::decode(exif, gathered->data(), static_cast<std::uint32_t>(gathered->size()));
    if (order == Exiv2::invalidByteOrder) return std::nullopt;
  } catch (const Exiv2::AnyError&) {
    return std::nullopt;
  }
  return take_fields(exif);
}

}  // namespace

Container detect_container(Bytes head) {
  if (is_tiff_header(head)) return Container::Tiff;
  if (starts_with(head, "\xFF\xD8")) return Container::Jpeg;
  if (starts_with(head, "\x89PNG\r\n\x1A\n")) return Container::Png;
  if (names_heif_brand(head)) return Container::Heif;
  if (starts_with(head, "RIFF") && starts_with(head, "WEBP", 8)) return Container::WebP;
  return Container::Unknown;
}

ExtractedExif read_exif_file(const std::filesystem::path& path) {
  prepare_exiv2();
  OpenFile file(path);
  if (auto head = read_head(file, kHeadBytes)) {
    Container container = detect_container(*head);
    std::optional<ExtractedExif> record;
    if (container == Container::Tiff) record = read_tiff_file(file);
    else if (container != Container::Unknown)
      record = read_container(container, Exiv2::BasicIo::AutoPtr(new Exiv2::FileIo(path.string())));
    if (record) return *record;
  }
  if (auto record = read_first_tiff(file, kFallbackBytes)) return *record;
  log::debug(kTarget, "No EXIF data found in " + path.filename().string());
  return {};
}

std::optional<ExtractedExif> read_exif_bytes(Bytes data) {
  try {
    prepare_exiv2();
    Container container = detect_container(data.first(std::min(data.size(), kHeadBytes)));
    if (container == Container::Unknown) return std::nullopt;
    return read_container(container, Exiv2::BasicIo::AutoPtr(new Exiv2::MemIo(data.data(), static_cast<long>(data.size()))));
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace loupewise::preview
