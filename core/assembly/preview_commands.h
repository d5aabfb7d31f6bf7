#pragma once
#include "bridge/dispatcher.h"

namespace loupewise {

// Binds start_preview_processing, flush_preview_results, prioritize_preview
// and clear_preview_cache; they work on the engine of their context.
void bind_preview_commands(Dispatcher& dispatcher);

}  // namespace loupewise
