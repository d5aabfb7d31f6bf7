/*
 * Turns the JSON text of preferences row 1 into settings, without reporting failures to the
 * caller.
 */
#include "catalog/sidecar_prefs.h"

#include "app/file_io.h"
#include "catalog/sqlite.h"

namespace loupewise {

XmpSidecarPrefs stored_sidecar_prefs(sqlite3* db) {
  sql::Statement q(db, "SELECT xmp_sidecars FROM app_preferences WHERE id = 1");
  auto row = q.step();
  // A failed query and a missing row are treated alike.
  if (!row || !*row) return {};
  auto text = q.optional_text(0);
  if (!text) return {};
  auto value = parse_json_text(*text);
  if (!value) return {};
  return xmp_sidecar_prefs_from_json(*value).value_or(XmpSidecarPrefs{});
}

}  // namespace loupewise
