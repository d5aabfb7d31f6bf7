#pragma once
// Catalogue statements shared by healing and clearing: both send assets
// back to pending and forget their cache paths.
#include <string_view>

namespace loupewise::preview {

inline constexpr std::string_view kHealAsset =
    "UPDATE photo_assets\n"
    "             SET preview_status = 'pending',\n"
    "                 thumbnail_cache_path = NULL,\n"
    "                 preview_cache_path = NULL,\n"
    "                 detail_cache_path = NULL,\n"
    "                 error_code = NULL,\n"
    "                 updated_at = datetime('now')\n"
    "             WHERE id = ?1";

inline constexpr std::string_view kResetAllPreviews =
    "UPDATE photo_assets\n"
    "             SET preview_status = 'pending',\n"
    "                 thumbnail_cache_path = NULL,\n"
    "                 preview_cache_path = NULL,\n"
    "                 detail_cache_path = NULL,\n"
    "                 error_code = NULL,\n"
    "                 updated_at = datetime('now')\n"
    "             WHERE preview_status = 'ready'\n"
    "                OR thumbnail_cache_path IS NOT NULL\n"
    "                OR preview_cache_path IS NOT NULL\n"
    "                OR detail_cache_path IS NOT NULL";

}  // namespace loupewise::preview
