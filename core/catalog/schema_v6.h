#pragma once
// The sixth schema step: the record of files already ingested from each card.
#include <string_view>

namespace loupewise {

extern const std::string_view kSchemaV6;

}  // namespace loupewise
