#pragma once
// Reading catalogue rows into records. Each reader takes a statement that
// selected the matching column list below, with the row ready, and reads it
// field by field in column order. Unknown enum texts fall back to other,
// none and pending; a null in a required column or an integer outside the
// 32-bit range fails the read.
#include <expected>
#include <string>
#include <string_view>

#include "app/records.h"
#include "catalog/sqlite.h"

namespace loupewise {

// A std::string as statement text: Statement::bind takes text as a
// string_view, and a std::string argument would be ambiguous there. The
// statement copies the text at once, so temporaries are fine.
inline std::string_view as_text(const std::string& text) { return text; }

// The message of a query that should have produced a row and did not.
inline constexpr std::string_view kNoRowsMessage = "Query returned no rows";

// The 12 columns of a LibraryFolder, as SELECT lines up to FROM
// library_folders (unaliased); its total and rated counts count photos, a
// RAW+JPEG pair once.
inline constexpr std::string_view kFolderSelect =
    "SELECT id, root_path, display_name, scan_status,\n"
    "total_count - COALESCE((SELECT pairs FROM folder_pairs WHERE folder_id = library_folders.id), 0),\n"
    "processed_count - COALESCE((SELECT rated_pairs FROM folder_pairs WHERE folder_id = library_folders.id), 0),\n"
    "raw_count, jpeg_count,\n"
    "last_opened_at, created_at, updated_at, sort_order\n";

// The 27 columns of a PhotoAsset, as SELECT lines up to FROM photo_assets
// (unaliased); the last two name the other file of its RAW+JPEG pair.
inline constexpr std::string_view kAssetSelect =
    "SELECT id, folder_id, absolute_path, normalized_path, file_name, extension,\n"
    "media_type, file_size, modified_at, capture_time, capture_time_source, camera_body,\n"
    "width, height, orientation, rating_tag, stars, color_label, preview_status,\n"
    "thumbnail_cache_path, preview_cache_path, detail_cache_path, error_code,\n"
    "file_state, file_error,\n"
    "(SELECT partner_id FROM photo_partners WHERE asset_id = photo_assets.id),\n"
    "(SELECT partner_extension FROM photo_partners WHERE asset_id = photo_assets.id)\n";

// The 11 columns of an ExifMetadata, as SELECT lines up to FROM.
inline constexpr std::string_view kExifSelect =
    "SELECT asset_id, camera_make, camera_model, lens_model,\n"
    "shutter_speed, aperture, iso, focal_length,\n"
    "exposure_compensation, capture_time, original_file_name\n";

std::expected<LibraryFolder, std::string> read_folder_row(const sql::Statement& row);
std::expected<PhotoAsset, std::string> read_asset_row(const sql::Statement& row);
std::expected<ExifMetadata, std::string> read_exif_row(const sql::Statement& row);

// Reads the asset with id `asset_id`. The caller holds the catalogue lock.
// Fails with SQLite's text, kNoRowsMessage when there is no such asset, or
// the row reader's text.
std::expected<PhotoAsset, std::string> find_photo_asset(sqlite3* db, std::string_view asset_id);

}  // namespace loupewise
