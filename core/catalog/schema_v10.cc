#include "catalog/schema_v10.h"

namespace loupewise {

// proofing_project_links: one row per folder looked up; project_id, slug
// and code NULL when the folder has no project (code alone NULL when the
// project has no active access code).
// client_selections: one row per folder of a sync; selection is the
// selection's JSON as the page reads it, NULL when the folder had no
// project or its lookup failed. synced_at is ISO 8601 UTC.
const std::string_view kSchemaV10 = R"SQL(
CREATE TABLE IF NOT EXISTS proofing_project_links (
    folder_id TEXT PRIMARY KEY REFERENCES library_folders(id) ON DELETE CASCADE,
    project_id TEXT,
    slug TEXT,
    code TEXT
);
CREATE TABLE IF NOT EXISTS client_selections (
    folder_id TEXT PRIMARY KEY REFERENCES library_folders(id) ON DELETE CASCADE,
    selection TEXT,
    synced_at TEXT NOT NULL
);
)SQL";

}  // namespace loupewise
