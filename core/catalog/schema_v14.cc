#include "catalog/schema_v14.h"

namespace loupewise {

// sort_order gains 'sharpness' (sharpest first, photos not analysed yet
// last). SQLite cannot widen a CHECK in place: the column is made again
// under its name with the stored orders copied over.
const std::string_view kSchemaV14 = R"SQL(
ALTER TABLE library_folders ADD COLUMN photo_order TEXT NOT NULL DEFAULT 'file_name'
    CHECK (photo_order IN ('file_name', 'capture_time', 'sharpness'));
UPDATE library_folders SET photo_order = sort_order;
ALTER TABLE library_folders DROP COLUMN sort_order;
ALTER TABLE library_folders RENAME COLUMN photo_order TO sort_order;
)SQL";

}  // namespace loupewise
