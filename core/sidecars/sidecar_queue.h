#pragma once
// The catalogue's side of the sidecars: the writes still owed to the disk
// (sidecar_pending, committed with the ratings) and what each asset's
// sidecars held when this app last wrote or read them (sidecar_fingerprints).
// Every function runs under the caller's hold of the catalogue lock.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/records.h"
#include "catalog/sqlite.h"
#include "sidecars/sidecar_files.h"

namespace loupewise::sidecars {

// Records that the sidecars of `asset_ids` owe their current rating: RAW
// assets always, JPEG assets when prefs.include_jpeg, other files never. An
// asset already owed gets a newer sequence number. Meant to run in the
// transaction of the ratings themselves.
std::expected<void, std::string> mark_pending(sqlite3* db, const std::vector<std::string>& asset_ids,
                                              const XmpSidecarPrefs& prefs);

// mark_pending for every asset of the folder with a flag, stars or a
// label; answers their ids.
std::expected<std::vector<std::string>, std::string> mark_folder_pending(sqlite3* db, const std::string& folder_id,
                                                                         const XmpSidecarPrefs& prefs);

// One write owed: the camera file, the asset's rating now, and the sequence
// number the write clears.
struct PendingWrite {
  std::string asset_id;
  std::string path;
  MediaType media_type = MediaType::Raw;
  PhotoRating rating;
  std::int64_t seq = 0;
};

// The writes owed for those of `asset_ids` that still owe one.
std::expected<std::vector<PendingWrite>, std::string> pending_writes(sqlite3* db,
                                                                     const std::vector<std::string>& asset_ids);

// The assets that owe a write, of one folder when `folder_id` is given.
std::expected<std::vector<std::string>, std::string> pending_asset_ids(sqlite3* db,
                                                                       const std::optional<std::string>& folder_id);

// A write done: the sidecars of the asset hold the rating of sequence
// number `seq` and look as `fingerprint` says.
struct WrittenSidecars {
  std::string asset_id;
  std::int64_t seq = 0;
  SidecarFingerprint fingerprint;
};

// Clears each written asset's owed write, unless a newer rating came
// meanwhile, and keeps its fingerprint; all in one transaction.
std::expected<void, std::string> record_written(sqlite3* db, const std::vector<WrittenSidecars>& written);

// Keeps the fingerprint of an asset's sidecars, replacing the earlier one;
// an asset that is gone meanwhile is passed by.
std::expected<void, std::string> store_fingerprint(sqlite3* db, const std::string& asset_id,
                                                   const SidecarFingerprint& fingerprint);

}  // namespace loupewise::sidecars
