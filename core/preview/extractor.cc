#include "preview/extractor.h"

#include <algorithm>
#include <cctype>

#include "preview/embedded_jpeg.h"

namespace loupewise::preview {
namespace {

// True when the text after the last dot of the final component is jpg or
// jpeg in any letter case.
bool has_jpeg_extension(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  auto dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == "jpg" || ext == "jpeg";
}

}  // namespace

std::expected<JpegBytes, std::string> extract_embedded_jpeg(const std::filesystem::path& path) {
  if (has_jpeg_extension(path)) {
    auto file = MappedFile::open(path);
    if (!file) return std::unexpected("Cannot read JPEG: " + file.error());
    return JpegBytes(*file, ByteRange{0, (*file)->bytes().size()});
  }
  auto file = MappedFile::open(path);
  if (!file) return std::unexpected("Cannot read file: " + file.error());
  EmbeddedJpeg found = find_embedded_jpeg((*file)->bytes());
  if (!found.range) return std::unexpected(found.raf ? "No embedded JPEG in RAF" : "No embedded JPEG found");
  return JpegBytes(*file, *found.range);
}

}  // namespace loupewise::preview
