#include "catalog/schema_v2.h"

namespace loupewise {

// xmp_sidecars holds the JSON form of the sidecar settings; NULL (every row
// written before) reads as the defaults. rated_here is 1 once a rating
// command set the asset's rating: a later scan never replaces such a rating
// with one found in a sidecar or in the file.
const std::string_view kSchemaV2 = R"SQL(
ALTER TABLE app_preferences ADD COLUMN xmp_sidecars TEXT;
ALTER TABLE photo_assets ADD COLUMN rated_here INTEGER NOT NULL DEFAULT 0;
UPDATE photo_assets SET rated_here = 1 WHERE rating_tag != 'none';
)SQL";

}  // namespace loupewise
