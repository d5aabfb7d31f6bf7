#pragma once
// A photo's capture time on one clock: the stored text read by SQLite, with
// the clock shift the user gave its body in its folder. The one reading of
// photo_assets.capture_time, shared by the capture-time order and the
// burst grouping.
#include <string>
#include <string_view>

namespace loupewise {

// The SQL expression of the capture time of the photo_assets row named
// `row` (a table name or alias) in seconds since 1970, to the millisecond
// (UTC when the text carries an offset, else the camera's own clock), plus
// the shift of its camera_body in its folder (camera_clock_shifts); NULL
// when it has no capture time or the text does not read as one.
std::string shifted_capture_seconds_sql(std::string_view row);

}  // namespace loupewise
