#pragma once
// Ratings, the one writer of a photo's flag, stars and colour label:
// set_asset_rating, set_asset_ratings_batch (flags), set_asset_stars_batch
// and set_asset_labels_batch. Every command answers after its commit and
// then emits "ratings://changed" with the new values of every asset it
// touched and the counts of their folders. The folders' rated counts are
// kept by the catalogue itself (schema v5).
#include "bridge/dispatcher.h"
#include "sidecars/sidecar_writer.h"

namespace loupewise {

// Binds the four rating commands. Once committed, their ratings are queued
// on `writer` when XMP sidecars are on; the command never waits for it.
void bind_rating_commands(Dispatcher& dispatcher, sidecars::Writer& writer);

}  // namespace loupewise
