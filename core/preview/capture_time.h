#pragma once
// When and with which camera body a picture was taken, from its EXIF tags:
// the stored forms the catalogue sorts by.
#include <optional>
#include <string>
#include <string_view>

namespace loupewise::preview {

// DateTimeOriginal ("YYYY:MM:DD HH:MM:SS"), with SubSecTimeOriginal (digits)
// and OffsetTimeOriginal ("+HH:MM") when they are there, as ISO 8601 text:
// "2024-05-01T14:30:00", "2024-05-01T14:30:00.25+02:00". Nothing when the
// date is not a date (blank, other separators, month 13, …); a sub-second or
// offset that does not read is left out.
std::optional<std::string> capture_time_text(std::string_view date_time, std::string_view sub_seconds = {},
                                             std::string_view offset = {});

// "Make Model" or "Make Model #serial" from the raw texts (NULs and
// surrounding blanks dropped; a model that starts with the make keeps it
// once); nothing without make and model.
std::optional<std::string> camera_body_text(std::string_view make, std::string_view model, std::string_view serial);

}  // namespace loupewise::preview
