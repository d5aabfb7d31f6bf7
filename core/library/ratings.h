#pragma once
// Ratings, the one writer of a photo's flag, stars and colour label:
// set_asset_rating, set_asset_ratings_batch (flags), set_asset_stars_batch
// and set_asset_labels_batch. Every command answers after its commit and
// then emits "ratings://changed" with the new values of every asset it
// touched and the counts of their folders. The folders' rated counts are
// kept by the catalogue itself (schema v5).
#include "bridge/dispatcher.h"
#include "catalog/found_ratings.h"
#include "sidecars/sidecar_writer.h"

namespace loupewise {

// Binds the four rating commands. Once committed, their ratings are queued
// on `writer` when XMP sidecars are on; the command never waits for it.
void bind_rating_commands(Dispatcher& dispatcher, sidecars::Writer& writer);

// Takes ratings found in files into the catalogue (a TakeFoundRatings):
// each entry's flag, stars and label go to its asset when the asset still holds what the
// finder saw, or, without a Seen, when its flag is none and it was never
// rated here. Runs under the caller's hold of the lock, in its transaction.
std::expected<TakenRatings, std::string> take_found_ratings(sqlite3* db, const std::vector<FoundRating>& found);

}  // namespace loupewise
