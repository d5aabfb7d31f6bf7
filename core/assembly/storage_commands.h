#pragma once
#include "bridge/dispatcher.h"

namespace loupewise {

// Binds get_app_data_path and backup_database.
void bind_storage_commands(Dispatcher& dispatcher);

}  // namespace loupewise
