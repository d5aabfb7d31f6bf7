#pragma once
// Folder import and scan: select_library_folder, import_library_folder,
// start_folder_scan and cancel_folder_scan.
#include "bridge/dispatcher.h"

namespace loupewise {

// Binds the four folder import and scan commands.
void bind_folder_scan_commands(Dispatcher& dispatcher);

}  // namespace loupewise
