#pragma once
// The seventh schema step: stars and colour labels beside the flag, and the
// folders' rated counts kept by the catalogue itself.
#include <string_view>

namespace loupewise {

extern const std::string_view kSchemaV7;

}  // namespace loupewise
