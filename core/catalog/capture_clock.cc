#include "catalog/capture_clock.h"

namespace loupewise {

std::string shifted_capture_seconds_sql(std::string_view row) {
  // julianday keeps milliseconds; rounding there drops the error the day
  // fraction brings.
  const std::string r(row);
  return "(round((julianday(" + r + ".capture_time) - 2440587.5) * 86400000.0) / 1000.0 + COALESCE((SELECT "
         "s.shift_seconds FROM camera_clock_shifts s WHERE s.folder_id = " + r + ".folder_id AND s.camera_body = " +
         r + ".camera_body), 0))";
}

}  // namespace loupewise
