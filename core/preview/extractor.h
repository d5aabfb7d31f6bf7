#pragma once
// Embedded preview extraction: the picture a RAW file is shown by.
#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "preview/jpeg_scan.h"
#include "preview/mapped_file.h"

namespace loupewise::preview {

// The chosen JPEG bytes, still inside the file they were found in (a
// read-only mapping), so nothing is copied until they are written out.
class JpegBytes {
 public:
  JpegBytes(std::shared_ptr<const MappedFile> file, ByteRange range) : file_(std::move(file)), range_(range) {}
  Bytes bytes() const { return file_->bytes().subspan(range_.begin, range_.size()); }
  std::size_t size() const { return range_.size(); }

 private:
  std::shared_ptr<const MappedFile> file_;
  ByteRange range_;
};

// Reads the file at `path` once and returns its embedded JPEG. A path whose
// extension is jpg or jpeg (any case) is returned whole, unchecked. Errors:
// "Cannot read JPEG: {io error}", "Cannot read file: {io error}",
// "No embedded JPEG in RAF", "No embedded JPEG found". Logs nothing.
std::expected<JpegBytes, std::string> extract_embedded_jpeg(const std::filesystem::path& path);

}  // namespace loupewise::preview
