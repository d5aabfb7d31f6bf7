#include "library/capture_order.h"

#include <cstdlib>

#include "catalog/capture_clock.h"
#include "catalog/db_state.h"
#include "library/asset_filter.h"
#include "library/rows.h"

namespace loupewise {
namespace {

Outcome set_folder_sort_order(const Json& args, CommandContext& ctx) {
  const std::string& order = args["sortOrder"].get_ref<const std::string&>();
  if (order != "file_name" && order != "capture_time" && order != "sharpness")
    return Outcome::failure("Unknown sort order: " + order);
  auto guard = ctx.db.lock();
  sql::Statement update(guard.get(), "UPDATE library_folders SET sort_order = ?1 WHERE id = ?2");
  update.bind(1, as_text(order)).bind(2, as_text(args["folderId"].get_ref<const std::string&>()));
  if (auto ok = update.run(); !ok) return Outcome::failure("Failed to update folder: " + ok.error());
  return Outcome::success(nullptr);
}

Outcome list_camera_bodies(const Json& args, CommandContext& ctx) {
  auto reader = ctx.db.read();
  if (!reader) return Outcome::failure("DB lock error: " + reader.error());
  sql::Statement query(reader->get(),
                       "SELECT p.camera_body, COUNT(*), COALESCE(s.shift_seconds, 0) FROM photo_assets p\n"
                       "LEFT JOIN camera_clock_shifts s ON s.folder_id = p.folder_id AND s.camera_body = p.camera_body\n"
                       "WHERE p.folder_id = ?1 AND p.camera_body IS NOT NULL GROUP BY p.camera_body ORDER BY p.camera_body");
  query.bind(1, as_text(args["folderId"].get_ref<const std::string&>()));
  Json out = Json::array();
  auto read = sql::for_each_row(query, [&](const sql::Statement& row) {
    out.push_back(Json{{"cameraBody", row.text(0)}, {"frameCount", row.int64(1)}, {"shiftSeconds", row.int64(2)}});
  });
  if (!read) return Outcome::failure("Query error: " + read.error());
  return Outcome::success(std::move(out));
}

Outcome set_camera_clock_shift(const Json& args, CommandContext& ctx) {
  const int shift = args["shiftSeconds"].get<int>();
  if (std::abs(static_cast<long>(shift)) > kMaxClockShiftSeconds)
    return Outcome::failure("Clock shift over 48 hours refused: " + std::to_string(shift) + " seconds");
  auto guard = ctx.db.lock();
  // A shift of nothing is no shift: its row goes.
  sql::Statement store(guard.get(), shift == 0
                                        ? "DELETE FROM camera_clock_shifts WHERE folder_id = ?1 AND camera_body = ?2"
                                        : "INSERT INTO camera_clock_shifts (folder_id, camera_body, shift_seconds)\n"
                                          "SELECT ?1, ?2, ?3 WHERE EXISTS (SELECT 1 FROM library_folders WHERE id = ?1)\n"
                                          "ON CONFLICT(folder_id, camera_body) DO UPDATE SET shift_seconds = excluded.shift_seconds");
  store.bind(1, as_text(args["folderId"].get_ref<const std::string&>()))
      .bind(2, as_text(args["cameraBody"].get_ref<const std::string&>()));
  if (shift != 0) store.bind(3, shift);
  if (auto ok = store.run(); !ok) return Outcome::failure("Failed to store clock shift: " + ok.error());
  return Outcome::success(nullptr);
}

}  // namespace

std::string asset_order_clause(std::string_view sort_order) {
  if (sort_order == "sharpness")
    return "ORDER BY " + std::string(kPhotoSharpness) + " IS NULL, " + std::string(kPhotoSharpness) + " DESC, file_name";
  if (sort_order != "capture_time") return "ORDER BY file_name";
  return "ORDER BY capture_time IS NULL, " + shifted_capture_seconds_sql("photo_assets") + ", file_name";
}

void bind_capture_order_commands(Dispatcher& dispatcher) {
  dispatcher.bind("set_folder_sort_order", set_folder_sort_order);
  dispatcher.bind("list_camera_bodies", list_camera_bodies);
  dispatcher.bind("set_camera_clock_shift", set_camera_clock_shift);
}

}  // namespace loupewise
