#pragma once
// Between the catalogue's ratings and the sidecar writer: which committed
// ratings go to sidecars, and the command that writes a whole folder.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bridge/dispatcher.h"
#include "catalog/sqlite.h"
#include "sidecars/sidecar_writer.h"

namespace loupewise::sidecars {

// The writes for the current ratings of `asset_ids` under `prefs`: none when
// sidecars are off; RAW assets always, JPEG assets only when
// prefs.include_jpeg, other files never. The caller holds the lock.
std::vector<RatingWrite> rating_writes(sqlite3* db, const std::vector<std::string>& asset_ids,
                                       const XmpSidecarPrefs& prefs);

// Gives every asset of the folder at `root` whose rating is none and was
// never set in this app the rating its sidecar holds (read_rating); answers
// how many ratings were taken. A sidecar that cannot be read is logged and
// passed by; the disk is read without holding the lock.
std::int64_t take_sidecar_ratings(DbState& db, const std::string& folder_id, const std::filesystem::path& root);

// Binds write_folder_sidecars: every rated asset of the folder is written to
// its sidecars now (whether or not sidecars are on), with scan-like
// progress events "sidecar://progress" {folder_id, done, total}; answers
// {written, failed}. Waits for the writer's queue first so that no older
// rating lands after it.
void bind_sidecar_commands(Dispatcher& dispatcher, Writer& writer);

}  // namespace loupewise::sidecars
