#include "catalog/schema_v8.h"

namespace loupewise {

// capture_time (ISO 8601 text, with sub-seconds and offset when the camera
// gave them) says in capture_time_source where it came from: the EXIF
// DateTimeOriginal ('exif') or, without one, the file's modification time
// in UTC ('file_modified'). camera_body names the camera ("Make Model
// #serial"). sort_order is how a folder's photos are listed.
// camera_clock_shifts holds what the user added to a body's clock in a
// folder (seconds, at most 48 hours either way); files are never changed.
const std::string_view kSchemaV8 = R"SQL(
ALTER TABLE photo_assets ADD COLUMN capture_time_source TEXT CHECK (capture_time_source IN ('exif', 'file_modified'));
ALTER TABLE photo_assets ADD COLUMN camera_body TEXT;
ALTER TABLE library_folders ADD COLUMN sort_order TEXT NOT NULL DEFAULT 'file_name'
    CHECK (sort_order IN ('file_name', 'capture_time'));
CREATE TABLE IF NOT EXISTS camera_clock_shifts (
    folder_id TEXT NOT NULL REFERENCES library_folders(id) ON DELETE CASCADE,
    camera_body TEXT NOT NULL,
    shift_seconds INTEGER NOT NULL CHECK (shift_seconds BETWEEN -172800 AND 172800),
    PRIMARY KEY (folder_id, camera_body)
);
)SQL";

}  // namespace loupewise
