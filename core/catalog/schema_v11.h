#pragma once
// The eleventh schema step: a RAW and a JPEG of one stem in one folder are one
// photo (the photo_partners view).
#include <string_view>

namespace loupewise {

extern const std::string_view kSchemaV11;

}  // namespace loupewise
