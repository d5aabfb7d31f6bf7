#include "preview/exif_reader.h"

#include <exiv2/bmffimage.hpp>
#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "app/logging.h"
#include "preview/exif_render.h"

namespace loupewise::preview {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::preview::extractor";
constexpr std::size_t kHeadBytes = 4096;
constexpr std::size_t kFallbackBytes = 2'000'000;

// exiv2's process-wide settings, made once before the first read: quiet,
// HEIF support on, and the XMP toolkit set up before threads use it.
void prepare_exiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::enableBMFF(true);
    Exiv2::XmpParser::initialize();
  });
}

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
  return out;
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
  if (image->exifData().empty()) return std::nullopt;
  return take_fields(image->exifData());
}

// Reads up to `limit` bytes from the start of the file with one request.
std::optional<std::vector<std::uint8_t>> read_head(const std::filesystem::path& path, std::size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::size_t size = ::fstat(fd, &info) == 0 ? static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) : 0;
  std::vector<std::uint8_t> buf(std::min(size, limit), 0);
  ssize_t got = buf.empty() ? 0 : ::read(fd, buf.data(), buf.size());
  ::close(fd);
  if (got < 0) return std::nullopt;
  buf.resize(static_cast<std::size_t>(got));
  return buf;
}

// The first TIFF header in `data`, parsed as bare TIFF.
std::optional<ExtractedExif> read_first_tiff(Bytes data) {
  for (std::size_t i = 0; i + 4 <= data.size(); ++i) {
    if (!is_tiff_header(data, i)) continue;
    Exiv2::ExifData exif;
    try {
      Exiv2::ByteOrder order =
          Exiv2::ExifParser::decode(exif, data.data() + i, static_cast<std::uint32_t>(data.size() - i));
      if (order == Exiv2::invalidByteOrder) return std::nullopt;
    } catch (const Exiv2::AnyError&) {
      return std::nullopt;
    }
    return take_fields(exif);
  }
  return std::nullopt;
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
  if (auto head = read_head(path, kHeadBytes)) {
    Container container = detect_container(*head);
    if (container != Container::Unknown) {
      if (auto record = read_container(container, Exiv2::BasicIo::AutoPtr(new Exiv2::FileIo(path.string()))))
        return *record;
    }
  }
  if (auto head = read_head(path, kFallbackBytes)) {
    if (auto record = read_first_tiff(*head)) return *record;
  }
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
