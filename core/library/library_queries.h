#pragma once
// The read side of the library and the two small folder operations:
// list_folders, get_assets_window, get_rating_counts, get_asset_detail,
// get_exif_metadata, open_folder and remove_folder_from_library. The asset
// window, the counts, the detail and the EXIF record read on a connection
// beside the writer, so a preview flush in progress never holds them up;
// the folder list too.
#include <optional>
#include <string_view>

#include "bridge/dispatcher.h"

namespace loupewise {

// The extra condition get_assets_window adds for a filter text: one of four
// fixed texts for "keep", "maybe", "reject" and "unrated" (exact, case
// sensitive), nothing for any other text. The stars and label refinement
// (asset_filter.h) is added after it.
std::optional<std::string_view> rating_filter_condition(std::string_view filter);

// Binds the seven library query commands.
void bind_library_query_commands(Dispatcher& dispatcher);

}  // namespace loupewise
