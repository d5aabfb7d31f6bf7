#include "preview/engine.h"

namespace loupewise {

std::expected<void, std::string> start_preview_engine(Host&) {
  // No preview engine yet: nothing to start.
  return {};
}

}  // namespace loupewise
