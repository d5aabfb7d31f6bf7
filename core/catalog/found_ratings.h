#pragma once
// Ratings found in files (a sidecar another program changed, the rating a
// camera stored) on their way into the catalogue. Only the ratings module
// writes a rating; the steps below it that find one hand it over through a
// TakeFoundRatings the core gives them at start-up.
#include <sqlite3.h>

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/host.h"
#include "app/json.h"
#include "app/records.h"

namespace loupewise {

struct FoundRating {
  std::string asset_id;
  PhotoRating rating;
  // What the finder read the asset to hold: it takes the rating only while
  // it still holds that (the same flag, last change and owed sidecar write,
  // 0 for none). Without it, only an asset whose flag is none and that was
  // never rated here takes it.
  struct Seen {
    RatingTag tag = RatingTag::None;
    std::string updated_at;
    std::int64_t owed_seq = 0;
  };
  std::optional<Seen> seen;
};

// What taking found ratings did: per entry, whether the asset took it, and
// the "ratings://changed" payload of the assets that did (null when none),
// to be emitted once the caller has committed.
struct TakenRatings {
  std::vector<bool> taken;
  Json changed;
};

// Takes `found` into the catalogue, under the caller's hold of the lock and
// inside its transaction. Fails with SQLite's text.
using TakeFoundRatings =
    std::function<std::expected<TakenRatings, std::string>(sqlite3* db, const std::vector<FoundRating>& found)>;

// Emits `payload` as "ratings://changed" when it names any asset: the one
// event every rating write ends with, so the page patches what it shows.
void emit_ratings_changed(Host& host, const Json& payload);

}  // namespace loupewise
