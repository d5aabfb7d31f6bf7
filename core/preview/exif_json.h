#pragma once
// The stored form of an EXIF record: one compact JSON object with its keys
// in byte order, written to the cache and carried to the catalogue insert.
#include <string>

#include "preview/exif_value.h"

namespace loupewise::preview {

// {"aperture":…,"asset_id":…,…,"width":…}: text fields as strings or null,
// iso, width and height as integers or null; no spaces, no newline.
std::string exif_json_text(const std::string& asset_id, const ExtractedExif& record);

}  // namespace loupewise::preview
