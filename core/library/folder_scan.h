#pragma once
// Folder import and scan: select_library_folder, import_library_folder,
// start_folder_scan, add_landed_files and cancel_folder_scan.
#include "bridge/dispatcher.h"
#include "sidecars/sidecar_writer.h"

namespace loupewise {

// Binds the five folder import and scan commands; a scan reconciles the
// folder's sidecars and resumes their owed writes through `writer`.
void bind_folder_scan_commands(Dispatcher& dispatcher, sidecars::Writer& writer);

}  // namespace loupewise
