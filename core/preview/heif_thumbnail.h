#pragma once
// The picture a HEIF file is shown by. Nothing here decodes HEVC: the only
// picture taken is the JPEG thumbnail some cameras put into the file's EXIF
// block, handed on as its own bytes.
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace loupewise::preview {

// Whether the file at `path` starts as a HEIF image (an ftyp box naming
// mif1 or msf1); false when it cannot be read.
bool is_heif_file(const std::filesystem::path& path);

// The JPEG thumbnail in the EXIF block of the HEIF file at `path`. Errors:
// "No JPEG thumbnail in HEIF" (no EXIF, no thumbnail, or one that is not a
// JPEG) and "Cannot read HEIF: {exiv2's text}".
std::expected<std::vector<std::uint8_t>, std::string> heif_exif_thumbnail(const std::filesystem::path& path);

}  // namespace loupewise::preview
