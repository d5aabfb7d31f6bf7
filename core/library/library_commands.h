#pragma once
// The library's commands: folder import and scan, queries and ratings.
#include "bridge/dispatcher.h"
#include "sidecars/sidecar_writer.h"

namespace loupewise {

// Binds every library command to the dispatcher.
void bind_library_commands(Dispatcher& dispatcher, sidecars::Writer& writer);

}  // namespace loupewise
