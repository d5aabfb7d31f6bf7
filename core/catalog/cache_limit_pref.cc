#include "catalog/cache_limit_pref.h"

#include "app/records.h"
#include "catalog/sqlite.h"

namespace loupewise {

std::uint64_t stored_cache_limit(sqlite3* db) {
  sql::Statement q(db, "SELECT preview_cache_limit_bytes FROM app_preferences WHERE id = 1");
  auto row = q.step();
  if (!row || !*row || q.is_null(0)) return kDefaultPreviewCacheLimitBytes;
  const std::int64_t bytes = q.int64(0);
  return bytes >= static_cast<std::int64_t>(kMinPreviewCacheLimitBytes) ? static_cast<std::uint64_t>(bytes)
                                                                          : kDefaultPreviewCacheLimitBytes;
}

}  // namespace loupewise
