#pragma once
// The XMP sidecar settings as stored with the preferences, for the core's
// steps that act on them without loading the whole record.
#include <sqlite3.h>

#include "app/records.h"

namespace loupewise {

// The sidecar settings of the stored preferences; the defaults when the
// row is missing or its settings do not read. The caller holds the lock.
XmpSidecarPrefs stored_sidecar_prefs(sqlite3* db);

}  // namespace loupewise
