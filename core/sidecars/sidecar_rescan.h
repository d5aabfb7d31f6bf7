#pragma once
// A folder's sidecars at its scan: what other programs changed in them comes
// into the catalogue, and the writes still owed go out.
#include <cstdint>
#include <filesystem>
#include <string>

#include "catalog/db_state.h"
#include "catalog/found_ratings.h"
#include "sidecars/sidecar_writer.h"

namespace loupewise::sidecars {

// Brings the ratings of the folder at `root` in line with its sidecars and
// answers what `take` (the ratings module) took from them. For each RAW or
// JPEG asset:
// - sidecars that differ from the fingerprint kept when this app last wrote
//   or read them were changed by another program: the rating they give is
//   taken as the newer one, whatever the asset held (a sidecar that is gone
//   says nothing and changes nothing). For an asset rated here since its
//   sidecars were written (a write still owed: the card was out), only a
//   change made after that rating is newer; it then replaces the owed write;
// - sidecars never looked at before give their rating only to an asset that
//   is unrated and was never rated here;
// - the fingerprint is kept. A sidecar that cannot be read or is not XMP is
//   logged ("Sidecar passed by: …") and its asset left as it is.
// Temporary sidecars an interrupted write left in the folder are removed.
// Runs under `writer`'s disk hold, so no sidecar changes under it; takes the
// catalogue lock itself.
TakenRatings reconcile_folder_sidecars(DbState& db, Writer& writer, const std::string& folder_id,
                                       const std::filesystem::path& root, const TakeFoundRatings& take);

}  // namespace loupewise::sidecars
