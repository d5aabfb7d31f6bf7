#include "library/library_commands.h"

#include "library/folder_scan.h"
#include "library/library_queries.h"
#include "library/ratings.h"

namespace loupewise {

void bind_library_commands(Dispatcher& dispatcher) {
  bind_folder_scan_commands(dispatcher);
  bind_library_query_commands(dispatcher);
  bind_rating_commands(dispatcher);
}

}  // namespace loupewise
