#include "app/commands.h"

#include "catalog/storage_commands.h"
#include "library/library_commands.h"
#include "workflows/keep_export.h"

namespace loupewise {

void bind_commands(Dispatcher& dispatcher) {
  bind_storage_commands(dispatcher);
  bind_library_commands(dispatcher);
  bind_keep_export_commands(dispatcher);
}

}  // namespace loupewise
