#pragma once
#include <optional>
#include <string>

namespace loupewise::proofing {

// A password from the terminal (asked twice, not echoed) or, when standard
// input is not a terminal, its first line. Nothing when input ends or the
// two entries differ.
std::optional<std::string> read_new_password();

}  // namespace loupewise::proofing
