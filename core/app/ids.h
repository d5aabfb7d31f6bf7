#pragma once
#include <string>

namespace loupewise {

// A random UUID version 4 in lower-case hyphenated text.
std::string new_uuid_v4();

// 64 random bits as 16 lower-case hex digits, for names of temporary files.
std::string random_hex64();

}  // namespace loupewise
