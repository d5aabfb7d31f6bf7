#include "catalog/schema_v6.h"

namespace loupewise {

// One row per file copied and verified from a card volume; a file counts as
// the same one when its name, size and capture time match.
const std::string_view kSchemaV6 = R"SQL(
CREATE TABLE IF NOT EXISTS ingested_files (
    volume_id TEXT NOT NULL,
    file_name TEXT NOT NULL,
    file_size INTEGER NOT NULL,
    capture_time TEXT NOT NULL,
    destination_path TEXT NOT NULL,
    ingested_at TEXT NOT NULL,
    PRIMARY KEY (volume_id, file_name, file_size, capture_time)
);
)SQL";

}  // namespace loupewise
