#pragma once
// Showing a path in the system file manager.
#include "bridge/dispatcher.h"

namespace loupewise {

// The reveal_in_file_manager command: "Path is empty" for a blank path; a
// directory is opened in the file manager, anything else is shown selected
// in its directory. The path is used as given.
Outcome reveal_in_file_manager(const Json& args, CommandContext& ctx);

}  // namespace loupewise
