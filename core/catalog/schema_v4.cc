#include "catalog/schema_v4.h"

namespace loupewise {

// sidecar_pending holds one row per asset whose committed rating is not yet
// in its sidecars: written in the rating's own transaction, removed once the
// sidecars hold it, so a crash or an unplugged card loses no sidecar write.
// seq grows with every new rating of the asset: a write removes the row only
// when no newer rating came meanwhile.
//
// sidecar_fingerprints holds, per asset, what its sidecars were when this
// app last wrote or read them: the newest modification time (nanoseconds
// since 1970) and a hash of their names and contents, both NULL when the
// asset had no sidecar. A sidecar that differs from its fingerprint was
// changed by another program.
//
// Both statements may run again over a catalogue an interrupted upgrade
// left with the first table made.
const std::string_view kSchemaV4 = R"SQL(
CREATE TABLE IF NOT EXISTS sidecar_pending (
    asset_id TEXT PRIMARY KEY REFERENCES photo_assets(id) ON DELETE CASCADE,
    seq INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS sidecar_fingerprints (
    asset_id TEXT PRIMARY KEY REFERENCES photo_assets(id) ON DELETE CASCADE,
    modified_ns INTEGER,
    content_hash TEXT
);
)SQL";

}  // namespace loupewise
