#pragma once
// Argument decoding: turns the request's argument object into the object a
// handler receives, or names the first key that does not fit.
#include <expected>
#include <string>

#include "app/json.h"
#include "bridge/command_table.h"

namespace loupewise {

// Checks every argument of `spec` in table order. An absent key is null,
// which only the nullable types accept. On success the result holds every key
// of the row; record arguments are normalised to their full JSON form. On
// failure the text names the command and the key.
std::expected<Json, std::string> decode_arguments(const CommandSpec& spec, const Json& args);

}  // namespace loupewise
