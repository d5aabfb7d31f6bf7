#pragma once
#include "bridge/dispatcher.h"

namespace loupewise {

// Binds the handler of every implemented command.
void bind_commands(Dispatcher& dispatcher);

}  // namespace loupewise
