#include "library/library_commands.h"

#include "library/capture_order.h"
#include "library/folder_scan.h"
#include "library/library_queries.h"
#include "library/missing_assets.h"
#include "library/photo_subfolders.h"
#include "library/ratings.h"
#include "sidecars/rating_sidecars.h"

namespace loupewise {

void bind_library_commands(Dispatcher& dispatcher, sidecars::Writer& writer) {
  bind_folder_scan_commands(dispatcher, writer);
  bind_library_query_commands(dispatcher);
  bind_capture_order_commands(dispatcher);
  bind_missing_asset_commands(dispatcher);
  bind_photo_subfolder_commands(dispatcher);
  bind_rating_commands(dispatcher, writer);
  sidecars::bind_sidecar_commands(dispatcher, writer);
}

}  // namespace loupewise
