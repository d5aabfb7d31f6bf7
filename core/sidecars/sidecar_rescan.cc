#include "sidecars/sidecar_rescan.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/clock.h"
#include "app/logging.h"
#include "catalog/sidecar_prefs.h"
#include "sidecars/sidecar_files.h"
#include "sidecars/sidecar_queue.h"

namespace loupewise::sidecars {
namespace {

namespace fs = std::filesystem;
constexpr std::string_view kTarget = "loupewise_lib::sidecars";

// An asset of the folder as the catalogue holds it, with the fingerprint of
// its sidecars when they were looked at before.
struct Stored {
  std::string id;
  std::string path;
  MediaType media_type = MediaType::Raw;
  PhotoRating rating;
  bool rated_here = false;
  std::string updated_at;
  std::optional<SidecarFingerprint> fingerprint;
  std::optional<std::int64_t> owed_seq;  // the sequence number of a sidecar write still owed
};

// What the scan changes for one asset: its fingerprint, and the rating taken
// from its sidecars when there is one to take.
struct Change {
  const Stored* asset;
  SidecarFingerprint fingerprint;
  std::optional<PhotoRating> take;
};

std::expected<std::vector<Stored>, std::string> read_stored(sqlite3* db, const std::string& folder_id) {
  sql::Statement q(db,
                   "SELECT p.id, p.absolute_path, p.media_type, p.rating_tag, p.rated_here, p.updated_at,\n"
                   "f.asset_id IS NOT NULL, f.modified_ns, f.content_hash, s.seq, p.stars, p.color_label\n"
                   "FROM photo_assets p LEFT JOIN sidecar_fingerprints f ON f.asset_id = p.id\n"
                   "LEFT JOIN sidecar_pending s ON s.asset_id = p.id\n"
                   "WHERE p.folder_id = ?1 AND p.media_type != 'other'");
  if (!q.ok()) return std::unexpected(q.error());
  q.bind(1, std::string_view(folder_id));
  std::vector<Stored> out;
  auto walked = sql::for_each_row(q, [&](sql::Statement& row) {
    const PhotoRating rating{rating_tag_or_default(row.text(3)), checked_stars(row.int64(10)).value_or(0),
                             color_label_or_default(row.text(11))};
    Stored s{row.text(0), row.text(1), media_type_or_default(row.text(2)), rating,
             row.int64(4) != 0, row.text(5), std::nullopt, row.optional_int64(9)};
    if (row.int64(6) != 0) s.fingerprint = SidecarFingerprint{row.optional_int64(7), row.optional_text(8)};
    out.push_back(std::move(s));
  });
  if (!walked) return std::unexpected(walked.error());
  return out;
}

// The change the sidecars of `asset` ask for, nothing when they are as
// last seen (or cannot be read, which is logged).
std::optional<Change> look_at(const Stored& asset, const XmpSidecarPrefs& prefs, const FolderIndex& index) {
  const fs::path file(asset.path);
  auto modified = sidecars_modified_ns(file, asset.media_type, index);
  if (!modified) {
    log::warn(kTarget, "Sidecar passed by: " + modified.error());
    return std::nullopt;
  }
  const bool seen = asset.fingerprint.has_value();
  if (seen && asset.fingerprint->modified_ns == *modified) return std::nullopt;
  // An asset that owes a sidecar write was rated here since its sidecars
  // were last written: only a change made elsewhere after that rating
  // comes before it.
  const bool owed = asset.owed_seq.has_value();
  if (owed && (!seen || !*modified || catalogue_timestamp(**modified / 1'000'000'000) <= asset.updated_at))
    return std::nullopt;
  if (!*modified) {
    // No sidecar (any more): nothing to take.
    if (seen && *asset.fingerprint == SidecarFingerprint{}) return std::nullopt;
    return Change{&asset, {}, std::nullopt};
  }
  auto reading = read_sidecars(file, asset.media_type, prefs, index);
  if (!reading) {
    log::warn(kTarget, "Sidecar passed by: " + reading.error());
    return std::nullopt;
  }
  Change change{&asset, reading->fingerprint, std::nullopt};
  if (seen && asset.fingerprint->content_hash == reading->fingerprint.content_hash) return change;  // touched only
  const bool take = seen ? reading->rating != asset.rating
                         : asset.rating.empty() && !asset.rated_here && !reading->rating.empty();
  if (take) change.take = reading->rating;
  return change;
}

// Stores the changes in one transaction, the ratings through `take`; a
// rating is taken only when no rating came meanwhile.
std::expected<TakenRatings, std::string> store_changes(sqlite3* db, const std::vector<Change>& changes,
                                                       const TakeFoundRatings& take) {
  sql::Transaction transaction(db);
  if (!transaction.begun()) return std::unexpected(transaction.begun().error());
  std::vector<FoundRating> found;
  std::vector<const Stored*> found_assets;
  for (const Change& change : changes) {
    if (!change.take) continue;
    const Stored& asset = *change.asset;
    // The asset still holds what was read: the same rating, and the same
    // owed write or none.
    found.push_back({asset.id, *change.take, FoundRating::Seen{asset.rating.flag, asset.updated_at, asset.owed_seq.value_or(0)}});
    found_assets.push_back(&asset);
  }
  auto taken = take(db, found);
  if (!taken) return std::unexpected(taken.error());
  sql::Statement clear(db, "DELETE FROM sidecar_pending WHERE asset_id = ?1 AND seq = ?2");
  if (!clear.ok()) return std::unexpected(clear.error());
  for (std::size_t i = 0; i < found_assets.size(); ++i) {
    const Stored& asset = *found_assets[i];
    if (!taken->taken[i] || !asset.owed_seq) continue;
    // The sidecar holds the newer rating: the older one is not written over it.
    clear.reset();
    clear.bind(1, std::string_view(asset.id)).bind(2, *asset.owed_seq);
    if (auto ok = clear.run(); !ok) return std::unexpected(ok.error());
  }
  for (const Change& change : changes)
    if (auto ok = store_fingerprint(db, change.asset->id, change.fingerprint); !ok) return std::unexpected(ok.error());
  if (auto ok = transaction.commit(); !ok) return std::unexpected(ok.error());
  return taken;
}

}  // namespace

TakenRatings reconcile_folder_sidecars(DbState& db, Writer& writer, const std::string& folder_id, const fs::path& root,
                                       const TakeFoundRatings& take) {
  auto disk = writer.hold_disk();
  auto index = index_folder(root);
  if (!index) {
    log::warn(kTarget, "Sidecars of " + root.string() + " not read: " + index.error());
    return {};
  }
  if (std::int64_t removed = remove_temp_sidecars(root, *index); removed > 0)
    log::info(kTarget, std::to_string(removed) + " temporary sidecars left by an interrupted write removed in " +
                           root.string());

  XmpSidecarPrefs prefs;
  std::vector<Stored> stored;
  {
    auto guard = db.lock();
    prefs = stored_sidecar_prefs(guard.get());
    auto rows = read_stored(guard.get(), folder_id);
    if (!rows) {
      log::warn(kTarget, "Sidecars of " + root.string() + " not read: " + rows.error());
      return {};
    }
    stored = std::move(*rows);
  }
  std::vector<Change> changes;
  for (const Stored& asset : stored)
    if (auto change = look_at(asset, prefs, *index)) changes.push_back(std::move(*change));
  if (changes.empty()) return {};

  auto guard = db.lock();
  auto taken = store_changes(guard.get(), changes, take);
  if (!taken) {
    log::warn(kTarget, "Sidecar ratings not stored: " + taken.error());
    return {};
  }
  if (const auto count = std::ranges::count(taken->taken, true); count > 0)
    log::info(kTarget, std::to_string(count) + " ratings taken from sidecars");
  return std::move(*taken);
}

}  // namespace loupewise::sidecars
