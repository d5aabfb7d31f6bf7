#include "catalog/schema_v11.h"

namespace loupewise {

// A file's stem key is its name without the extension, lowercased (the
// index makes the look-up of a file's siblings cheap). Two files of one
// folder with the same key, exactly one RAW and one JPEG and no third file,
// are one photo: photo_partners names each one's partner. The files stay
// their own rows; nothing is stored, so a scan that adds or removes a file
// changes the pairing at once. With the preference pairs_as_one off (NULL
// reads as on) no file has a partner. pair_export says which files of a
// kept pair the keep export copies (NULL reads as both). folder_pairs
// counts a folder's pairs and rated pairs by their RAWs, so that a folder's
// file counts less them count photos.
const std::string_view kSchemaV11 = R"SQL(
ALTER TABLE app_preferences ADD COLUMN pairs_as_one INTEGER;
ALTER TABLE app_preferences ADD COLUMN pair_export TEXT CHECK (pair_export IN ('both', 'raw', 'jpeg'));
CREATE INDEX IF NOT EXISTS idx_photo_assets_folder_stem
    ON photo_assets(folder_id, lower(substr(file_name, 1, length(file_name) - length(extension) - 1)));
CREATE VIEW IF NOT EXISTS photo_partners AS
SELECT a.id AS asset_id, a.media_type AS media_type,
       b.id AS partner_id, b.extension AS partner_extension, b.media_type AS partner_media_type
FROM photo_assets a JOIN photo_assets b
  ON b.folder_id = a.folder_id
 AND lower(substr(b.file_name, 1, length(b.file_name) - length(b.extension) - 1))
   = lower(substr(a.file_name, 1, length(a.file_name) - length(a.extension) - 1))
 AND b.id != a.id
WHERE COALESCE((SELECT pairs_as_one FROM app_preferences WHERE id = 1), 1)
  AND ((a.media_type = 'raw' AND b.media_type = 'jpeg') OR (a.media_type = 'jpeg' AND b.media_type = 'raw'))
  AND (SELECT COUNT(*) FROM photo_assets c
       WHERE c.folder_id = a.folder_id
         AND lower(substr(c.file_name, 1, length(c.file_name) - length(c.extension) - 1))
           = lower(substr(a.file_name, 1, length(a.file_name) - length(a.extension) - 1))) = 2;
CREATE VIEW IF NOT EXISTS folder_pairs AS
SELECT a.folder_id AS folder_id, COUNT(*) AS pairs, SUM(a.rated) AS rated_pairs
FROM photo_partners pp JOIN photo_assets a ON a.id = pp.asset_id
WHERE pp.media_type = 'raw'
GROUP BY a.folder_id;
)SQL";

}  // namespace loupewise
