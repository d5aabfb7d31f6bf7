#pragma once
// The thirteenth schema step: the sharpness score below which a photo reads
// "possibly blurry".
#include <string_view>

namespace loupewise {

extern const std::string_view kSchemaV13;

}  // namespace loupewise
