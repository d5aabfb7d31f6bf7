#pragma once
// A RAW and a JPEG (or, without a JPEG, a HEIF) of one stem in one folder
// are one photo (the catalogue's photo_partners view says which files
// pair). The JPEG or HEIF stands for the pair in every list and count; a
// rating of either file goes to both.
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/sqlite.h"

namespace loupewise {

// The condition (starting with " AND ") that keeps one row per photo in a
// query over photo_assets (unaliased): it leaves out the RAW of a pair.
inline constexpr std::string_view kOneRowPerPhoto =
    " AND NOT (media_type = 'raw' AND EXISTS (SELECT 1 FROM photo_partners pp WHERE pp.asset_id = photo_assets.id))";

// The condition (starting with " AND ") that leaves out the JPEG or HEIF
// of a pair (its RAW stands for it).
inline constexpr std::string_view kWithoutPairedCompanions =
    " AND NOT (media_type != 'raw' AND EXISTS (SELECT 1 FROM photo_partners pp WHERE pp.asset_id = photo_assets.id))";

// The files of a pair the keep export copies, from the stored preference
// pair_export: the condition over photo_assets (unaliased) that leaves out
// the others; empty for both (the default).
std::string_view pair_export_condition(sqlite3* db);

// The other file of the asset's pair, or nothing when it has none. Fails
// with SQLite's text.
std::expected<std::optional<std::string>, std::string> pair_partner(sqlite3* db, std::string_view asset_id);

}  // namespace loupewise
