#pragma once
// The preview cache's size limit as stored with the preferences, for the
// preview engine, which reads it without loading the whole record.
#include <sqlite3.h>

#include <cstdint>

namespace loupewise {

// The stored limit in bytes; the default when the row or the value is
// missing or below the smallest limit. The caller holds the lock.
std::uint64_t stored_cache_limit(sqlite3* db);

}  // namespace loupewise
