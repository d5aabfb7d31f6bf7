#pragma once
// A folder's photos in the order they were taken: the folder's sort order,
// the camera bodies found in it and the clock shift of each body (kept in
// the catalogue, never written into files).
//   set_folder_sort_order {folderId, sortOrder: "file_name" | "capture_time" | "sharpness"} → null
//   list_camera_bodies {folderId} → [{cameraBody, frameCount, shiftSeconds}]
//   set_camera_clock_shift {folderId, cameraBody, shiftSeconds} → null
#include <string>
#include <string_view>

#include "bridge/dispatcher.h"

namespace loupewise {

// The largest clock shift either way: 48 hours.
inline constexpr int kMaxClockShiftSeconds = 48 * 3600;

// The ORDER BY text (without LIMIT) of the folder's asset window for its
// stored sort order: by file name; by capture time with each body's clock
// shift added (photos without a capture time last), then by name; or by
// sharpness, sharpest first (photos not analysed yet last), then by name.
std::string asset_order_clause(std::string_view sort_order);

// Binds the three commands above.
void bind_capture_order_commands(Dispatcher& dispatcher);

}  // namespace loupewise
