#include "catalog/schema_v3.h"

namespace loupewise {

// file_state tells whether the last scan found the asset's file ('present'),
// did not find it ('missing') or could not read it ('unreadable', with the
// reason in file_error); a scan never deletes a row. status_before_scan
// holds a folder's status while a scan runs, so a scan that ends early (or a
// process killed during one) puts it back.
const std::string_view kSchemaV3 = R"SQL(
ALTER TABLE photo_assets ADD COLUMN file_state TEXT NOT NULL DEFAULT 'present'
    CHECK (file_state IN ('present', 'missing', 'unreadable'));
ALTER TABLE photo_assets ADD COLUMN file_error TEXT;
ALTER TABLE library_folders ADD COLUMN status_before_scan TEXT;
)SQL";

}  // namespace loupewise
