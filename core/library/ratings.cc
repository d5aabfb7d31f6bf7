#include "library/ratings.h"

#include <string>
#include <unordered_set>

#include "app/clock.h"
#include "app/logging.h"
#include "app/records.h"
#include "catalog/db_state.h"
#include "catalog/sidecar_prefs.h"
#include "library/rows.h"
#include "sidecars/sidecar_queue.h"
#include "sidecars/sidecar_writer.h"

namespace loupewise {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::commands::asset_rating";
constexpr std::string_view kSetRating = "UPDATE photo_assets SET rating_tag = ?1, rated_here = 1, updated_at = ?2 WHERE id = ?3";

// Records, in the ratings' own transaction, that the sidecars of
// `asset_ids` owe their new rating, when sidecars are on; answers whether
// they do. The caller holds the lock.
std::expected<bool, std::string> owe_sidecar_writes(sqlite3* db, const std::vector<std::string>& asset_ids) {
  const XmpSidecarPrefs prefs = stored_sidecar_prefs(db);
  if (!prefs.enabled) return false;
  if (auto ok = sidecars::mark_pending(db, asset_ids, prefs); !ok) return std::unexpected(ok.error());
  return true;
}

Outcome set_asset_rating(const Json& args, CommandContext& ctx, sidecars::Writer& writer) {
  const std::string asset_id = args["assetId"].get<std::string>();
  const std::string rating = args["ratingTag"].get<std::string>();
  if (auto tag = parse_rating_tag(rating); !tag) return Outcome::failure("Invalid rating: " + tag.error());

  const std::string now = catalogue_now();
  auto guard = ctx.db.lock();
  // On a disk another program filled, the catalogue's reserved room is
  // given up and the rating written again: a rating is worth more than it.
  auto owed = ctx.db.with_room([&]() -> std::expected<bool, std::string> {
    sql::Transaction transaction(guard.get());
    sql::Statement update(guard.get(), kSetRating);
    update.bind(1, as_text(rating)).bind(2, as_text(now)).bind(3, as_text(asset_id));
    if (auto ok = update.run(); !ok) return std::unexpected(ok.error());
    auto owed_now = owe_sidecar_writes(guard.get(), {asset_id});
    if (!owed_now) return owed_now;
    if (auto ok = transaction.commit(); !ok) return std::unexpected(ok.error());
    return owed_now;
  });
  if (!owed) return Outcome::failure("Failed to set rating: " + owed.error());
  if (*owed) writer.queue({asset_id});
  log::debug(kTarget, "Rating " + rating + " set for asset " + asset_id);

  sql::Statement folder(guard.get(), "SELECT folder_id FROM photo_assets WHERE id = ?1");
  folder.bind(1, as_text(asset_id));
  auto row = folder.step();
  if (!row) return Outcome::failure("Asset not found: " + row.error());
  if (!*row || folder.is_null(0)) return Outcome::failure("Asset not found: " + std::string(kNoRowsMessage));
  const std::string folder_id = folder.text(0);

  sql::Statement refresh(guard.get(),
                         "UPDATE library_folders SET processed_count = (\n"
                         "SELECT COUNT(*) FROM photo_assets WHERE folder_id = ?1 AND rating_tag != 'none'\n"
                         "), updated_at = ?2 WHERE id = ?1");
  refresh.bind(1, as_text(folder_id)).bind(2, as_text(catalogue_now()));
  if (auto ok = refresh.run(); !ok) return Outcome::failure("Failed to refresh folder processed count: " + ok.error());
  return Outcome::success(nullptr);
}

// Recounts, in one statement, every folder holding one of the batch's
// assets. The ids travel as one JSON array in one parameter: a batch may
// hold more ids than SQLite allows parameters in a statement, and this step
// runs after the commit, where it must not fail for the batch's size.
constexpr std::string_view kRefreshBatchFolders =
    "UPDATE library_folders SET processed_count = (\n"
    "SELECT COUNT(*) FROM photo_assets p\n"
    "WHERE p.folder_id = library_folders.id AND p.rating_tag != 'none'\n"
    "), updated_at = ?1\n"
    "WHERE id IN (\n"
    "SELECT DISTINCT folder_id FROM photo_assets WHERE id IN (SELECT value FROM json_each(?2))\n"
    ")";

// Stores the batch in one transaction and answers {"notRatedIds": [...]}:
// the ids of the batch that name no asset (removed meanwhile), each once, in
// batch order.
Outcome set_asset_ratings_batch(const Json& args, CommandContext& ctx, sidecars::Writer& writer) {
  const Json& pairs = args["ratings"];
  Json not_rated = Json::array();
  if (pairs.empty()) return Outcome::success(Json{{"notRatedIds", not_rated}});

  const std::string now = catalogue_now();
  auto guard = ctx.db.lock();
  sqlite3* db = guard.get();
  for (const Json& pair : pairs) {
    const std::string& rating = pair[1].get_ref<const std::string&>();
    if (auto tag = parse_rating_tag(rating); !tag)
      return Outcome::failure("Invalid rating '" + rating + "': " + tag.error());
  }

  Json ids = Json::array();
  std::vector<std::string> asset_ids;
  for (const Json& pair : pairs) {
    ids.push_back(pair[0]);
    asset_ids.push_back(pair[0].get<std::string>());
  }
  // On a disk another program filled, the catalogue's reserved room is
  // given up and the batch written again: a rating is worth more than it.
  auto owed = ctx.db.with_room([&]() -> std::expected<bool, std::string> {
    not_rated = Json::array();
    sql::Transaction transaction(db);
    if (!transaction.begun()) return std::unexpected("Transaction error: " + transaction.begun().error());
    sql::Statement update(db, kSetRating);
    std::unordered_set<std::string> not_rated_ids;
    for (const Json& pair : pairs) {
      update.reset();
      update.bind(1, as_text(pair[1].get_ref<const std::string&>()))
          .bind(2, as_text(now))
          .bind(3, as_text(pair[0].get_ref<const std::string&>()));
      if (auto ok = update.run(); !ok) return std::unexpected("Failed: " + ok.error());
      if (sqlite3_changes(db) == 0 && not_rated_ids.insert(pair[0].get_ref<const std::string&>()).second)
        not_rated.push_back(pair[0]);
    }
    auto owed_now = owe_sidecar_writes(db, asset_ids);
    if (!owed_now) return std::unexpected("Failed: " + owed_now.error());
    if (auto ok = transaction.commit(); !ok) return std::unexpected("Commit error: " + ok.error());
    return owed_now;
  });
  if (!owed) return Outcome::failure(owed.error());
  if (*owed) writer.queue(asset_ids);

  const std::string id_list = json_text(ids);
  sql::Statement refresh(db, kRefreshBatchFolders);
  refresh.bind(1, as_text(catalogue_now())).bind(2, as_text(id_list));
  if (auto ok = refresh.run(); !ok) return Outcome::failure("Failed to refresh folder processed counts: " + ok.error());

  log::info(kTarget, "Batch rating: " + std::to_string(pairs.size()) + " assets updated");
  if (!not_rated.empty())
    log::warn(kTarget, "Batch rating: " + std::to_string(not_rated.size()) + " assets not found: " + json_text(not_rated));
  return Outcome::success(Json{{"notRatedIds", std::move(not_rated)}});
}

}  // namespace

void bind_rating_commands(Dispatcher& dispatcher, sidecars::Writer& writer) {
  dispatcher.bind("set_asset_rating",
                  [&writer](const Json& args, CommandContext& ctx) { return set_asset_rating(args, ctx, writer); });
  dispatcher.bind("set_asset_ratings_batch", [&writer](const Json& args, CommandContext& ctx) {
    return set_asset_ratings_batch(args, ctx, writer);
  });
}

}  // namespace loupewise
