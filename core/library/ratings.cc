#include "library/ratings.h"

#include <optional>
#include <string>
#include <unordered_set>

#include "app/clock.h"
#include "app/logging.h"
#include "app/records.h"
#include "catalog/db_state.h"
#include "catalog/sidecar_prefs.h"
#include "library/photo_pairs.h"
#include "library/rating_events.h"
#include "library/rows.h"
#include "sidecars/sidecar_queue.h"
#include "sidecars/sidecar_writer.h"

namespace loupewise {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::commands::asset_rating";

// One statement per part of a rating; ?1 the value, ?2 the time, ?3 the asset.
constexpr std::string_view kSetFlag = "UPDATE photo_assets SET rating_tag = ?1, rated_here = 1, updated_at = ?2 WHERE id = ?3";
constexpr std::string_view kSetStars = "UPDATE photo_assets SET stars = ?1, rated_here = 1, updated_at = ?2 WHERE id = ?3";
constexpr std::string_view kSetLabel =
    "UPDATE photo_assets SET color_label = ?1, rated_here = 1, updated_at = ?2 WHERE id = ?3";

// Records, in the ratings' own transaction, that the sidecars of
// `asset_ids` owe their new rating, when sidecars are on; answers whether
// they do. The caller holds the lock.
std::expected<bool, std::string> owe_sidecar_writes(sqlite3* db, const std::vector<std::string>& asset_ids) {
  const XmpSidecarPrefs prefs = stored_sidecar_prefs(db);
  if (!prefs.enabled) return false;
  if (auto ok = sidecars::mark_pending(db, asset_ids, prefs); !ok) return std::unexpected(ok.error());
  return true;
}

// Binds a pair's value: text for flags and labels, a number for stars.
void bind_value(sql::Statement& update, const Json& value) {
  if (value.is_string()) update.bind(1, std::string_view(value.get_ref<const std::string&>()));
  else update.bind(1, value.get<std::int64_t>());
}

// A batch that stored nothing: the stage that failed ("Transaction error: ",
// "Failed: ", "Commit error: ") and SQLite's reason.
struct BatchFailure {
  std::string_view stage;
  std::string reason;
  std::string text() const { return std::string(stage) + reason; }
};

// What a stored batch did: the ids that name no asset, each once in batch
// order, and every id of the batch followed by the other files of its pairs.
struct StoredBatch {
  Json not_rated = Json::array();
  std::vector<std::string> asset_ids;
};

// Stores the [asset id, value] pairs (checked already) with `update_sql` in
// one transaction, with the sidecar writes they owe; later pairs of one
// asset win, and the other file of a RAW+JPEG pair gets the same value. Queues the sidecar writes and emits "ratings://changed" once
// committed.
std::expected<StoredBatch, BatchFailure> store_batch(const Json& pairs, std::string_view update_sql,
                                                    CommandContext& ctx, sidecars::Writer& writer) {
  StoredBatch out;
  for (const Json& pair : pairs) out.asset_ids.push_back(pair[0].get<std::string>());
  const std::string now = catalogue_now();
  auto guard = ctx.db.lock();
  sqlite3* db = guard.get();
  // On a disk another program filled, the catalogue's reserved room is
  // given up and the batch written again: a rating is worth more than it.
  std::string_view failed_stage;
  auto owed = ctx.db.with_room([&]() -> std::expected<bool, std::string> {
    out.not_rated = Json::array();
    const auto fail = [&](std::string_view stage, std::string reason) {
      failed_stage = stage;
      return std::unexpected(std::move(reason));
    };
    sql::Transaction transaction(db);
    if (!transaction.begun()) return fail("Transaction error: ", transaction.begun().error());
    sql::Statement update(db, update_sql);
    std::unordered_set<std::string> not_rated_ids;
    out.asset_ids.resize(pairs.size());
    const auto store = [&](const Json& value, std::string_view asset_id) -> std::expected<bool, std::string> {
      update.reset();
      bind_value(update, value);
      update.bind(2, std::string_view(now)).bind(3, asset_id);
      if (auto ok = update.run(); !ok) return std::unexpected(ok.error());
      return sqlite3_changes(db) > 0;
    };
    for (const Json& pair : pairs) {
      const std::string& asset_id = pair[0].get_ref<const std::string&>();
      auto stored = store(pair[1], asset_id);
      if (!stored) return fail("Failed: ", stored.error());
      if (!*stored && not_rated_ids.insert(asset_id).second) out.not_rated.push_back(pair[0]);
      // The other file of a RAW+JPEG pair is the same photo.
      auto partner = pair_partner(db, asset_id);
      if (!partner) return fail("Failed: ", partner.error());
      if (!*partner) continue;
      if (auto ok = store(pair[1], **partner); !ok) return fail("Failed: ", ok.error());
      out.asset_ids.push_back(std::move(**partner));
    }
    auto owed_now = owe_sidecar_writes(db, out.asset_ids);
    if (!owed_now) return fail("Failed: ", owed_now.error());
    if (auto ok = transaction.commit(); !ok) return fail("Commit error: ", ok.error());
    return owed_now;
  });
  if (!owed) return std::unexpected(BatchFailure{failed_stage, owed.error()});
  if (*owed) writer.queue(out.asset_ids);
  emit_ratings_changed(ctx.host, db, out.asset_ids);
  return out;
}

// Answers {"notRatedIds": [...]} for a stored batch of `pairs`, logging it
// under `what` ("Batch rating", "Batch stars", "Batch labels").
Outcome batch_answer(const std::string& what, std::size_t pairs, StoredBatch stored) {
  log::info(kTarget, what + ": " + std::to_string(pairs) + " assets updated");
  if (!stored.not_rated.empty())
    log::warn(kTarget, what + ": " + std::to_string(stored.not_rated.size()) +
                           " assets not found: " + json_text(stored.not_rated));
  return Outcome::success(Json{{"notRatedIds", std::move(stored.not_rated)}});
}

Outcome set_asset_rating(const Json& args, CommandContext& ctx, sidecars::Writer& writer) {
  const std::string asset_id = args["assetId"].get<std::string>();
  const std::string rating = args["ratingTag"].get<std::string>();
  if (auto tag = parse_rating_tag(rating); !tag) return Outcome::failure("Invalid rating: " + tag.error());
  {
    // An id that names no asset is refused before anything is written.
    auto guard = ctx.db.lock();
    if (auto asset = find_photo_asset(guard.get(), asset_id); !asset)
      return Outcome::failure("Asset not found: " + asset.error());
  }
  auto stored = store_batch(Json::array({Json::array({asset_id, rating})}), kSetFlag, ctx, writer);
  if (!stored) return Outcome::failure("Failed to set rating: " + stored.error().reason);
  log::debug(kTarget, "Rating " + rating + " set for asset " + asset_id);
  return Outcome::success(nullptr);
}

// One batch command: its argument, the statement that stores a pair, the
// check of a pair's value (the refusal text, or nothing), and its log name.
struct BatchCommand {
  std::string_view name;
  const char* argument;
  std::string_view update_sql;
  std::optional<std::string> (*refusal)(const Json& pair);
  std::string_view log_name;
};

constexpr BatchCommand kBatchCommands[] = {
    {"set_asset_ratings_batch", "ratings", kSetFlag,
     [](const Json& pair) -> std::optional<std::string> {
       const std::string& rating = pair[1].get_ref<const std::string&>();
       if (auto tag = parse_rating_tag(rating); !tag) return "Invalid rating '" + rating + "': " + tag.error();
       return std::nullopt;
     },
     "Batch rating"},
    {"set_asset_stars_batch", "stars", kSetStars,
     [](const Json& pair) -> std::optional<std::string> {
       if (auto stars = checked_stars(pair[1].get<std::int64_t>()); !stars)
         return "Invalid stars for asset " + pair[0].get<std::string>() + ": " + stars.error();
       return std::nullopt;
     },
     "Batch stars"},
    {"set_asset_labels_batch", "labels", kSetLabel,
     [](const Json& pair) -> std::optional<std::string> {
       const std::string& label = pair[1].get_ref<const std::string&>();
       if (auto parsed = parse_color_label(label); !parsed) return "Invalid label '" + label + "': " + parsed.error();
       return std::nullopt;
     },
     "Batch labels"},
};

// Checks every pair before any write, stores the batch in one transaction
// and answers {"notRatedIds": [...]}: the ids of the batch that name no
// asset (removed meanwhile), each once, in batch order.
Outcome run_batch(const BatchCommand& command, const Json& args, CommandContext& ctx, sidecars::Writer& writer) {
  const Json& pairs = args[command.argument];
  if (pairs.empty()) return Outcome::success(Json{{"notRatedIds", Json::array()}});
  for (const Json& pair : pairs)
    if (auto refused = command.refusal(pair)) return Outcome::failure(*refused);
  auto stored = store_batch(pairs, command.update_sql, ctx, writer);
  if (!stored) return Outcome::failure(stored.error().text());
  return batch_answer(std::string(command.log_name), pairs.size(), std::move(*stored));
}

// A found flag goes to an unrated asset never rated here, or to one that
// still holds what its finder saw.
constexpr std::string_view kTakeIntoUnrated =
    "UPDATE photo_assets SET rating_tag = ?1, stars = ?7, color_label = ?8, updated_at = ?2\n"
    "WHERE id = ?3 AND rating_tag = 'none' AND rated_here = 0";
constexpr std::string_view kTakeIntoSeen =
    "UPDATE photo_assets SET rating_tag = ?1, stars = ?7, color_label = ?8, updated_at = ?2\n"
    "WHERE id = ?3 AND rating_tag = ?4 AND updated_at = ?5\n"
    "AND COALESCE((SELECT seq FROM sidecar_pending WHERE asset_id = ?3), 0) = ?6";

}  // namespace

std::expected<TakenRatings, std::string> take_found_ratings(sqlite3* db, const std::vector<FoundRating>& found) {
  TakenRatings out;
  if (found.empty()) return out;
  const std::string now = catalogue_now();
  sql::Statement into_unrated(db, kTakeIntoUnrated);
  sql::Statement into_seen(db, kTakeIntoSeen);
  if (!into_unrated.ok()) return std::unexpected(into_unrated.error());
  if (!into_seen.ok()) return std::unexpected(into_seen.error());
  std::vector<std::string> taken_ids;
  for (const FoundRating& f : found) {
    sql::Statement& take = f.seen ? into_seen : into_unrated;
    take.reset();
    take.bind(1, to_text(f.rating.flag)).bind(2, std::string_view(now)).bind(3, std::string_view(f.asset_id));
    take.bind(7, f.rating.stars).bind(8, to_text(f.rating.label));
    if (f.seen)
      take.bind(4, to_text(f.seen->tag)).bind(5, std::string_view(f.seen->updated_at)).bind(6, f.seen->owed_seq);
    if (auto ok = take.run(); !ok) return std::unexpected(ok.error());
    const bool taken = sqlite3_changes(db) > 0;
    out.taken.push_back(taken);
    if (taken) taken_ids.push_back(f.asset_id);
  }
  if (!taken_ids.empty()) {
    auto changed = ratings_changed_payload(db, taken_ids);
    if (!changed) return std::unexpected(changed.error());
    out.changed = std::move(*changed);
  }
  return out;
}

void bind_rating_commands(Dispatcher& dispatcher, sidecars::Writer& writer) {
  dispatcher.bind("set_asset_rating",
                  [&writer](const Json& args, CommandContext& ctx) { return set_asset_rating(args, ctx, writer); });
  for (const BatchCommand& command : kBatchCommands)
    dispatcher.bind(command.name, [&writer, &command](const Json& args, CommandContext& ctx) {
      return run_batch(command, args, ctx, writer);
    });
}

}  // namespace loupewise
