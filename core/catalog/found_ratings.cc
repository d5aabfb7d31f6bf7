#include "catalog/found_ratings.h"

namespace loupewise {

void emit_ratings_changed(Host& host, const Json& payload) {
  if (!payload.is_object() || !payload.contains("assets") || payload["assets"].empty()) return;
  host.emit("ratings://changed", payload);
}

}  // namespace loupewise
