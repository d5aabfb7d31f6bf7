#pragma once
// The fourth schema step: the sidecar writes still owed to the disk and what
// each asset's sidecars held when they were last written or read.
#include <string_view>

namespace loupewise {

extern const std::string_view kSchemaV4;

}  // namespace loupewise
