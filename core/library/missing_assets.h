#pragma once
// The photos whose files a scan did not find: check_asset_file (one file
// looked at again when the page finds it gone), count_missing_assets and
// remove_missing_assets, the one way such rows (and their ratings) leave the
// catalogue short of removing the whole folder.
#include "bridge/dispatcher.h"

namespace loupewise {

// Binds the three commands.
void bind_missing_asset_commands(Dispatcher& dispatcher);

}  // namespace loupewise
