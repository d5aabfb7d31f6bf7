#pragma once
// The fifth schema step: the preview cache's size limit of the preferences.
#include <string_view>

namespace loupewise {

extern const std::string_view kSchemaV5;

}  // namespace loupewise
