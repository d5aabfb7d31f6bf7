#pragma once
// The photos whose files a scan did not find: count_missing_assets and
// remove_missing_assets, the one way such rows (and their ratings) leave the
// catalogue short of removing the whole folder.
#include "bridge/dispatcher.h"

namespace loupewise {

// Binds the two commands.
void bind_missing_asset_commands(Dispatcher& dispatcher);

}  // namespace loupewise
