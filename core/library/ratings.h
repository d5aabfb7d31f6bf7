#pragma once
// Ratings: set_asset_rating and set_asset_ratings_batch. Both recount
// processed_count (the number of rated assets) of every folder they touch.
#include "bridge/dispatcher.h"

namespace loupewise {

// Binds the two rating commands.
void bind_rating_commands(Dispatcher& dispatcher);

}  // namespace loupewise
