#pragma once
// A sidecar's XMP text and the rating properties this app owns in it,
// through exiv2's XMP support: every other property is decoded and encoded
// again untouched.
#include <expected>
#include <string>
#include <string_view>

#include "app/records.h"

namespace loupewise::sidecars {

// Sidecar texts above this size are refused unread.
inline constexpr std::size_t kMaxSidecarBytes = 4 * 1024 * 1024;

// Fails when `text` is not one the app hands to the XMP parser: larger than
// kMaxSidecarBytes, or holding a document type declaration or an entity
// declaration (no entity is ever expanded).
std::expected<void, std::string> check_sidecar_text(std::string_view text);

// The sidecar text `existing` (empty for a new sidecar) with the rating
// properties set for `tag` under `prefs`, whoever wrote them before:
// keep sets xmp:Rating to the keep stars unless the stars there already
// count as a keep (it never lowers them); reject sets it to -1; maybe and
// none remove it. Maybe sets xmp:Label to the maybe label; every other state
// removes a label equal to the maybe label and keeps any other. Every other
// property stays. Fails, leaving nothing to write, when the existing text is
// refused by check_sidecar_text or is not XMP that exiv2 reads.
std::expected<std::string, std::string> merge_rating(std::string_view existing, RatingTag tag,
                                                     const XmpSidecarPrefs& prefs);

// The rating a sidecar text gives under `prefs`: xmp:Rating -1 is reject, an
// xmp:Rating of at least the keep stars is keep, an xmp:Label equal to the
// maybe label is maybe, anything else none. Fails like merge_rating on text
// it does not read.
std::expected<RatingTag, std::string> rating_in_sidecar(std::string_view text, const XmpSidecarPrefs& prefs);

}  // namespace loupewise::sidecars
