#include "catalog/schema_v12.h"

namespace loupewise {

// A file pairs with another of its stem in its folder when one of the two
// is the stem's only RAW and the other its only JPEG or, when the stem has
// no JPEG, its only HEIF (.heic or .heif, stored as 'other'). A stem with
// two RAWs, or two JPEGs, pairs nothing; other files of the stem (a HEIF
// beside a JPEG, a PNG) stay photos of their own. photo_partners names each
// file of a pair with its partner, as before.
const std::string_view kSchemaV12 = R"SQL(
DROP VIEW IF EXISTS folder_pairs;
DROP VIEW IF EXISTS photo_partners;
CREATE VIEW photo_partners AS
SELECT a.id AS asset_id, a.media_type AS media_type,
       b.id AS partner_id, b.extension AS partner_extension, b.media_type AS partner_media_type
FROM photo_assets a JOIN photo_assets b
  ON b.folder_id = a.folder_id
 AND lower(substr(b.file_name, 1, length(b.file_name) - length(b.extension) - 1))
   = lower(substr(a.file_name, 1, length(a.file_name) - length(a.extension) - 1))
 AND b.id != a.id
WHERE COALESCE((SELECT pairs_as_one FROM app_preferences WHERE id = 1), 1)
  AND (a.media_type = 'raw') + (b.media_type = 'raw') = 1
  AND (SELECT COUNT(*) FROM photo_assets x
       WHERE x.folder_id = a.folder_id AND x.media_type = 'raw'
         AND lower(substr(x.file_name, 1, length(x.file_name) - length(x.extension) - 1))
           = lower(substr(a.file_name, 1, length(a.file_name) - length(a.extension) - 1))) = 1
  AND ((CASE WHEN a.media_type = 'raw' THEN b.media_type ELSE a.media_type END = 'jpeg'
        AND (SELECT COUNT(*) FROM photo_assets x
             WHERE x.folder_id = a.folder_id AND x.media_type = 'jpeg'
               AND lower(substr(x.file_name, 1, length(x.file_name) - length(x.extension) - 1))
                 = lower(substr(a.file_name, 1, length(a.file_name) - length(a.extension) - 1))) = 1)
    OR (CASE WHEN a.media_type = 'raw' THEN b.media_type ELSE a.media_type END = 'other'
        AND lower(CASE WHEN a.media_type = 'raw' THEN b.extension ELSE a.extension END) IN ('heic', 'heif')
        AND (SELECT COUNT(*) FROM photo_assets x
             WHERE x.folder_id = a.folder_id
               AND (x.media_type = 'jpeg' OR (x.media_type = 'other' AND lower(x.extension) IN ('heic', 'heif')))
               AND lower(substr(x.file_name, 1, length(x.file_name) - length(x.extension) - 1))
                 = lower(substr(a.file_name, 1, length(a.file_name) - length(a.extension) - 1))) = 1));
CREATE VIEW folder_pairs AS
SELECT a.folder_id AS folder_id, COUNT(*) AS pairs, SUM(a.rated) AS rated_pairs
FROM photo_partners pp JOIN photo_assets a ON a.id = pp.asset_id
WHERE pp.media_type = 'raw'
GROUP BY a.folder_id;
)SQL";

}  // namespace loupewise
