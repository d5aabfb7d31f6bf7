#pragma once
#include "bridge/dispatcher.h"

namespace loupewise {

// Binds proofing_folder_project, proofing_upload_plan, proofing_upload_folder,
// proofing_regenerate_code, proofing_sync and proofing_web_copy.
void bind_proofing_commands(Dispatcher& dispatcher);

}  // namespace loupewise
