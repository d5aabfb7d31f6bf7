#pragma once
// The library's commands: folder import and scan, queries and ratings.
#include "bridge/dispatcher.h"

namespace loupewise {

// Binds every library command to the dispatcher.
void bind_library_commands(Dispatcher& dispatcher);

}  // namespace loupewise
