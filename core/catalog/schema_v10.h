#pragma once
// The tenth schema step: which proofing project each folder is published
// as, and the client picks the last sync brought for it.
#include <string_view>

namespace loupewise {

extern const std::string_view kSchemaV10;

}  // namespace loupewise
