#include "catalog/schema_v9.h"

namespace loupewise {

// One row per analysed asset. source_modified_at is the asset's modified_at
// when its preview was analysed: a row whose text differs from the asset's
// is stale and analysed again. A preview that did not decode keeps its
// error and NULL measures, so it is not tried again until the file changes.
// difference_hash holds the 64 bits as a signed integer; sharpness_tiles
// the tiles' float32 values (little-endian, row by row); histogram four
// runs of 256 uint32 counts (luminance, red, green, blue).
// focus_*: the camera's AF point or area in shares of the picture (NULL
// without one); sharpness_best is then the best tile under it.
// burst_gap_seconds: the grouping's gap preference; NULL reads as 1.0 s.
const std::string_view kSchemaV9 = R"SQL(
CREATE TABLE IF NOT EXISTS photo_analysis (
    asset_id TEXT PRIMARY KEY REFERENCES photo_assets(id) ON DELETE CASCADE,
    source_modified_at TEXT NOT NULL,
    error TEXT,
    difference_hash INTEGER,
    sharpness_columns INTEGER,
    sharpness_rows INTEGER,
    sharpness_tiles BLOB,
    sharpness_best REAL,
    histogram BLOB,
    clipped_highlights REAL,
    clipped_shadows REAL,
    focus_left REAL,
    focus_top REAL,
    focus_width REAL,
    focus_height REAL,
    analysed_at TEXT NOT NULL DEFAULT (datetime('now'))
);
ALTER TABLE app_preferences ADD COLUMN burst_gap_seconds REAL;
)SQL";

}  // namespace loupewise
