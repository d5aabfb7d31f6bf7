#include "catalog/schema_v5.h"

namespace loupewise {

// NULL (every row written before) reads as the default limit.
const std::string_view kSchemaV5 = R"SQL(
ALTER TABLE app_preferences ADD COLUMN preview_cache_limit_bytes INTEGER;
)SQL";

}  // namespace loupewise
