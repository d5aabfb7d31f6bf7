#pragma once
// The fourteenth schema step: a folder's photos may also be listed by
// sharpness.
#include <string_view>

namespace loupewise {

extern const std::string_view kSchemaV14;

}  // namespace loupewise
