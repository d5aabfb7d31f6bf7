#pragma once
// The ninth schema step: what the image analysis found in each preview,
// and the gap of the burst grouping among the preferences.
#include <string_view>

namespace loupewise {

extern const std::string_view kSchemaV9;

}  // namespace loupewise
