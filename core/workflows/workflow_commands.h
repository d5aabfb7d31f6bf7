#pragma once
#include "bridge/dispatcher.h"

namespace loupewise {

// Binds match_selection_sources, export_selection_sources, scan_pair_matches
// copy_matched_files and write_text_file.
void bind_workflow_commands(Dispatcher& dispatcher);

}  // namespace loupewise
