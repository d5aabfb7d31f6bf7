#pragma once
// Reading the EXIF record of a picture with exiv2: the container is told by
// its first bytes (TIFF, JPEG, PNG, HEIF, WebP) and handed to exiv2; fields
// come only from IFD0 and the EXIF directory.
#include <filesystem>
#include <optional>

#include "preview/exif_value.h"
#include "preview/jpeg_scan.h"

namespace loupewise::preview {

enum class Container { Tiff, Jpeg, Png, Heif, WebP, Unknown };

// The container that `head` (the first bytes of a file, up to 4096) starts:
// a TIFF byte-order header, FF D8, the PNG signature, an ftyp box naming the
// brand mif1 or msf1, or RIFF....WEBP.
Container detect_container(Bytes head);

// The file reader. Never fails: when the container is not recognised or
// holds no EXIF data, the first TIFF header within the first 2,000,000 bytes
// is parsed as bare TIFF, and without one every field is absent. TIFF
// streams (TIFF-based RAW files) are read by their directories alone, IFD0
// and the EXIF IFD, never whole. exiv2's own
// errors are handled here; anything else it throws (out of memory, a broken
// invariant) is left to the caller's guard.
ExtractedExif read_exif_file(const std::filesystem::path& path);

// The byte reader, for an extracted preview in memory: the record, or
// nothing when the container is not recognised, holds no EXIF data or is
// broken. Throws nothing.
std::optional<ExtractedExif> read_exif_bytes(Bytes data);

}  // namespace loupewise::preview
