#pragma once
#include "bridge/dispatcher.h"

namespace loupewise {

// Binds get_photo_analysis {assetId} (the stored analysis or null) and
// get_folder_groups {folderId} (the folder's bursts and brackets, by the
// burst_gap_seconds preference).
void bind_analysis_commands(Dispatcher& dispatcher);

}  // namespace loupewise
