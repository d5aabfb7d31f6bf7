#pragma once
// How EXIF values become the display texts stored in the catalogue. Every
// rendering has its NUL characters removed at the end.
#include <optional>
#include <string>

#include "preview/exif_value.h"

namespace loupewise::preview {

// Shortest text that reads back to the same double, never with an exponent
// or a trailing ".0": 250, 2.8, -0.3333333333333333, inf, -inf, NaN.
std::string render_double(double value);

// Any value: ASCII by the text rule (strings split at NULs, each quoted with
// \" \\ and \xNN escapes, joined by ", "), numbers in decimal, rationals as
// n/d, several values joined by ", ".
std::string render_generic(const TagValue& value);

// ExposureTime: n/d with 0 < n < d as "1/" + d/n, n >= d as n/d (doubles);
// otherwise the generic form.
std::string render_exposure_time(const TagValue& value);

// FNumber, FocalLength, ExposureBiasValue: every rational as n/d (a double),
// joined by ", "; other types in the generic form.
std::string render_decimal(const TagValue& value);

// DateTimeOriginal: "unknown" for a blank first string, YYYY-MM-DD HH:MM:SS
// for one that starts with YYYY:MM:DD HH:MM:SS, otherwise the text rule.
std::string render_date_time(const TagValue& value);

// The first value of an unsigned 8-, 16- or 32-bit integer field; absent
// for any other type or an empty value.
std::optional<std::uint32_t> first_unsigned(const TagValue& value);

}  // namespace loupewise::preview
