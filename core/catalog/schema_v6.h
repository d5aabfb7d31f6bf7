#pragma once
// The sixth schema step: stars and colour labels beside the flag, and the
// folders' rated counts kept by the catalogue itself.
#include <string_view>

namespace loupewise {

extern const std::string_view kSchemaV6;

}  // namespace loupewise
