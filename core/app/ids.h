#pragma once
#include <string>

namespace loupewise {

// A random UUID version 4 in lower-case hyphenated text.
std::string new_uuid_v4();

}  // namespace loupewise
