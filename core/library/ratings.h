#pragma once
// Ratings: set_asset_rating and set_asset_ratings_batch. Both recount
// processed_count (the number of rated assets) of every folder they touch.
#include "bridge/dispatcher.h"
#include "sidecars/sidecar_writer.h"

namespace loupewise {

// Binds the two rating commands. Once committed, their ratings are queued
// on `writer` when XMP sidecars are on; the command never waits for it.
void bind_rating_commands(Dispatcher& dispatcher, sidecars::Writer& writer);

}  // namespace loupewise
