#pragma once
// The sixth schema step: what the image analysis found in each preview.
#include <string_view>

namespace loupewise {

extern const std::string_view kSchemaV6;

}  // namespace loupewise
