#pragma once
#include "bridge/dispatcher.h"

namespace loupewise {

// Binds the preference, shortcut, recovery-file and notification commands.
void bind_settings_commands(Dispatcher& dispatcher);

}  // namespace loupewise
