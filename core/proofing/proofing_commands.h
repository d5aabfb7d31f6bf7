#pragma once
#include "bridge/dispatcher.h"

namespace loupewise {

// Binds proofing_folder_project, proofing_upload_folder,
// proofing_regenerate_code and proofing_sync.
void bind_proofing_commands(Dispatcher& dispatcher);

}  // namespace loupewise
