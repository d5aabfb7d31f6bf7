#pragma once
// The ingest commands: plan_ingest, start_ingest and cancel_ingest.
#include "bridge/dispatcher.h"

namespace loupewise {

// Binds plan_ingest, start_ingest and cancel_ingest.
void bind_ingest_commands(Dispatcher& dispatcher);

}  // namespace loupewise
