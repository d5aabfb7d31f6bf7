#pragma once
// The twelfth schema step: a RAW pairs with a JPEG or, without one, a HEIF
// of its stem (the photo_partners view again).
#include <string_view>

namespace loupewise {

extern const std::string_view kSchemaV12;

}  // namespace loupewise
