#include "preview/heif_thumbnail.h"

#include <exiv2/bmffimage.hpp>
#include <exiv2/exiv2.hpp>

#include <array>
#include <fstream>

#include "preview/exif_reader.h"
#include "preview/exiv2_setup.h"

namespace loupewise::preview {

bool is_heif_file(const std::filesystem::path& path) {
  std::array<char, 64> head{};
  std::ifstream in(path, std::ios::binary);
  in.read(head.data(), head.size());
  const auto got = static_cast<std::size_t>(in.gcount());
  return detect_container(Bytes(reinterpret_cast<const std::uint8_t*>(head.data()), got)) == Container::Heif;
}

std::expected<std::vector<std::uint8_t>, std::string> heif_exif_thumbnail(const std::filesystem::path& path) {
  prepare_exiv2();
  try {
    Exiv2::BmffImage image(Exiv2::BasicIo::AutoPtr(new Exiv2::FileIo(path.string())), false);
    image.readMetadata();
    Exiv2::ExifThumbC thumbnail(image.exifData());
    const Exiv2::DataBuf data = thumbnail.copy();
    const std::string_view mime = thumbnail.mimeType();
    if (data.size_ < 4 || mime != "image/jpeg" || data.pData_[0] != 0xFF || data.pData_[1] != 0xD8)
      return std::unexpected("No JPEG thumbnail in HEIF");
    return std::vector<std::uint8_t>(data.pData_, data.pData_ + data.size_);
  } catch (const Exiv2::AnyError& error) {
    return std::unexpected(std::string("Cannot read HEIF: ") + error.what());
  }
}

}  // namespace loupewise::preview
