#pragma once
#include "bridge/dispatcher.h"

namespace loupewise {

// Binds proofing_folder_project, proofing_upload_plan, proofing_upload_folder,
// proofing_regenerate_code, proofing_sync, proofing_web_copy (the commands
// that learn a folder's project or picks keep them in the catalogue),
// proofing_picks and proofing_import_picks.
void bind_proofing_commands(Dispatcher& dispatcher);

}  // namespace loupewise
