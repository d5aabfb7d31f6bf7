#pragma once
// The third schema step: whether each asset's file is there and readable,
// and the status a folder had before its scan began.
#include <string_view>

namespace loupewise {

extern const std::string_view kSchemaV3;

}  // namespace loupewise
