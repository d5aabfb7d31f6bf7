#include "catalog/schema_v13.h"

namespace loupewise {

// blurry_below: a photo whose sharpness score (0–100 against the folder's
// sharpest) is below it reads "possibly blurry", and the focus overlay tints
// the tiles that reach it; NULL reads as 35.
const std::string_view kSchemaV13 = R"SQL(
ALTER TABLE app_preferences ADD COLUMN blurry_below INTEGER CHECK (blurry_below BETWEEN 1 AND 99);
)SQL";

}  // namespace loupewise
