#pragma once
#include <string_view>

namespace loupewise {

// The SQL batch of schema version 1: every table and index of the catalogue.
extern const std::string_view kSchemaV1;

}  // namespace loupewise
