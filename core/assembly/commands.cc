#include "assembly/commands.h"

#include "assembly/analysis_commands.h"
#include "assembly/preview_commands.h"
#include "assembly/storage_commands.h"
#include "ingest/ingest_commands.h"
#include "library/library_commands.h"
#include "proofing/proofing_commands.h"
#include "settings/settings_commands.h"
#include "workflows/keep_export.h"
#include "workflows/workflow_commands.h"

namespace loupewise {

void bind_commands(Dispatcher& dispatcher, sidecars::Writer& writer) {
  bind_storage_commands(dispatcher);
  bind_library_commands(dispatcher, writer);
  bind_preview_commands(dispatcher);
  bind_analysis_commands(dispatcher);
  bind_keep_export_commands(dispatcher);
  bind_settings_commands(dispatcher);
  bind_workflow_commands(dispatcher);
  bind_ingest_commands(dispatcher);
  bind_proofing_commands(dispatcher);
}

}  // namespace loupewise
