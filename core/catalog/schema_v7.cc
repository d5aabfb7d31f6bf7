#include "catalog/schema_v7.h"

namespace loupewise {

// A rating is three things: the flag (rating_tag), stars 0–5 and a colour
// label; existing photos get 0 stars and no label.
//
// `rated` is the one definition of a rated photo (its flag is not none), and
// the three triggers are the one place that keeps library_folders.
// processed_count equal to the number of the folder's rated photos, whoever
// writes a row; the last statement counts them once for the catalogue as it
// was.
const std::string_view kSchemaV7 = R"SQL(
ALTER TABLE photo_assets ADD COLUMN stars INTEGER NOT NULL DEFAULT 0 CHECK (stars BETWEEN 0 AND 5);
ALTER TABLE photo_assets ADD COLUMN color_label TEXT NOT NULL DEFAULT 'none'
    CHECK (color_label IN ('none', 'red', 'yellow', 'green', 'blue', 'purple'));
ALTER TABLE photo_assets ADD COLUMN rated INTEGER GENERATED ALWAYS AS (rating_tag != 'none') VIRTUAL;
CREATE INDEX IF NOT EXISTS idx_photo_assets_folder_stars ON photo_assets(folder_id, stars);
CREATE TRIGGER IF NOT EXISTS photo_assets_rated_insert AFTER INSERT ON photo_assets WHEN new.rated
BEGIN
    UPDATE library_folders SET processed_count = processed_count + 1 WHERE id = new.folder_id;
END;
CREATE TRIGGER IF NOT EXISTS photo_assets_rated_delete AFTER DELETE ON photo_assets WHEN old.rated
BEGIN
    UPDATE library_folders SET processed_count = processed_count - 1 WHERE id = old.folder_id;
END;
CREATE TRIGGER IF NOT EXISTS photo_assets_rated_update AFTER UPDATE OF rating_tag, folder_id ON photo_assets
WHEN old.rated != new.rated OR old.folder_id != new.folder_id
BEGIN
    UPDATE library_folders SET processed_count = processed_count - old.rated WHERE id = old.folder_id;
    UPDATE library_folders SET processed_count = processed_count + new.rated WHERE id = new.folder_id;
END;
UPDATE library_folders SET processed_count =
    (SELECT COUNT(*) FROM photo_assets p WHERE p.folder_id = library_folders.id AND p.rated);
)SQL";

}  // namespace loupewise
