#pragma once
// The eighth schema step: capture times with their source and camera body,
// the folders' sort order, and per-folder clock shifts of camera bodies.
#include <string_view>

namespace loupewise {

extern const std::string_view kSchemaV8;

}  // namespace loupewise
