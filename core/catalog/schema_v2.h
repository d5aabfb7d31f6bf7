#pragma once
// The second schema step: the XMP sidecar settings of the preferences and
// the mark of a rating made in this app.
#include <string_view>

namespace loupewise {

extern const std::string_view kSchemaV2;

}  // namespace loupewise
