#include "preview/engine.h"

namespace loupewise {

// The preview engine is not built yet: nothing starts, nothing is queued and
// nothing needs healing.
std::expected<void, std::string> start_preview_engine(Host&, std::shared_ptr<DbState>) { return {}; }

void start_preview_processing(Host&, DbState&, const std::string&, bool) {}

std::expected<int, std::string> heal_missing_previews(DbState&, const std::string&) { return 0; }

}  // namespace loupewise
