#pragma once
#include "bridge/dispatcher.h"
#include "sidecars/sidecar_writer.h"

namespace loupewise {

// Binds the handler of every implemented command.
void bind_commands(Dispatcher& dispatcher, sidecars::Writer& writer);

}  // namespace loupewise
