#include "app/commands.h"

#include "catalog/storage_commands.h"
#include "preview/preview_commands.h"

namespace loupewise {

void bind_commands(Dispatcher& dispatcher) {
  bind_storage_commands(dispatcher);
  bind_preview_commands(dispatcher);
}

}  // namespace loupewise
