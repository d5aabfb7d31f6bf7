#pragma once
// Export of a folder's keep photos (export_keep_photos) and the file-manager
// reveal (reveal_in_file_manager).
#include "bridge/dispatcher.h"

namespace loupewise {

// Binds export_keep_photos and reveal_in_file_manager.
void bind_keep_export_commands(Dispatcher& dispatcher);

}  // namespace loupewise
