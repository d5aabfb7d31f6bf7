#pragma once
// Catalogue statements shared by healing and clearing: both send assets
// back to pending and forget their cache paths.
#include <string>

namespace loupewise::preview {

inline const std::string kResetPreviewsWhere =
    "UPDATE photo_assets\n"
    "             SET preview_status = 'pending',\n"
    "                 thumbnail_cache_path = NULL,\n"
    "                 preview_cache_path = NULL,\n"
    "                 detail_cache_path = NULL,\n"
    "                 error_code = NULL,\n"
    "                 updated_at = datetime('now')\n"
    "             WHERE ";

// One asset, ?1 = its id, provided it is still ready with the cache paths
// ?2 (thumbnail) and ?3 (preview) that were found missing.
inline const std::string kHealAsset = kResetPreviewsWhere +
                                      "id = ?1 AND preview_status = 'ready'\n"
                                      "                AND thumbnail_cache_path IS ?2 AND preview_cache_path IS ?3";

// Every asset that is ready or names a cache file.
inline const std::string kResetAllPreviews = kResetPreviewsWhere +
                                             "preview_status = 'ready'\n"
                                             "                OR thumbnail_cache_path IS NOT NULL\n"
                                             "                OR preview_cache_path IS NOT NULL\n"
                                             "                OR detail_cache_path IS NOT NULL";

// The mark of an asset whose preview the cache removed to keep within its
// limit: pending, but made again only when the page asks for it.
inline const std::string kEvictedMark = "evicted";

// One asset, ?1 = its id, whose preview at ?2 the cache removed, provided
// the row still names that file.
inline const std::string kMarkEvicted =
    "UPDATE photo_assets\n"
    "             SET preview_status = 'pending',\n"
    "                 thumbnail_cache_path = NULL,\n"
    "                 preview_cache_path = NULL,\n"
    "                 detail_cache_path = NULL,\n"
    "                 error_code = '" + kEvictedMark + "',\n"
    "                 updated_at = datetime('now')\n"
    "             WHERE id = ?1 AND preview_status = 'ready' AND preview_cache_path IS ?2";

}  // namespace loupewise::preview
