#pragma once
#include "bridge/dispatcher.h"

namespace loupewise {

// Binds start_preview_processing, flush_preview_results, prioritize_preview
// and clear_preview_cache. When the preview engine running now was started
// for this dispatcher's host, the engine is stopped when the dispatcher
// goes away (the end of the Core that owns both), so no preview thread
// outlives the host it reports to.
void bind_preview_commands(Dispatcher& dispatcher);

}  // namespace loupewise
