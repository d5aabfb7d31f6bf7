#pragma once
// A sidecar's XMP text and the rating properties this app owns in it,
// through exiv2's XMP support: every other property is decoded and encoded
// again untouched.
//
// A rating is written twice: as RAW editors show it (xmp:Rating for the
// stars, xmp:Label for the colour label, and, for a photo without stars or
// label of its own, the flag mapped by the XMP preference: keep → the keep
// stars, maybe → the maybe label, reject → -1), and exactly, in this app's
// own namespace (loupewise:Flag, loupewise:Stars, loupewise:ColorLabel).
// Reading takes the exact form while the editors' properties are still the
// ones written with it; once another program has changed them, the sidecar
// reads as that program shows it.
#include <expected>
#include <string>
#include <string_view>

#include "app/records.h"

namespace loupewise::sidecars {

// Sidecar texts above this size are refused unread.
inline constexpr std::size_t kMaxSidecarBytes = 4 * 1024 * 1024;

// "Red", "Yellow", "Green", "Blue", "Purple" as RAW editors write xmp:Label;
// empty for none.
std::string_view xmp_label_name(ColorLabel label);

// Fails when `text` is not one the app hands to the XMP parser: larger than
// kMaxSidecarBytes, or holding a document type declaration or an entity
// declaration (no entity is ever expanded).
std::expected<void, std::string> check_sidecar_text(std::string_view text);

// The sidecar text `existing` (empty for a new sidecar) with the rating
// properties set for `rating` under `prefs`, whoever wrote them before. A
// keep without stars of its own never lowers stars already there that count
// as a keep; a label that is neither a colour nor the maybe label is kept
// when the rating sets none. Every other property stays. Fails, leaving
// nothing to write, when the existing text is refused by check_sidecar_text
// or is not XMP that exiv2 reads.
std::expected<std::string, std::string> merge_rating(std::string_view existing, const PhotoRating& rating,
                                                     const XmpSidecarPrefs& prefs);

// The rating a sidecar text gives under `prefs`: the exact form this app
// wrote when the editors' properties are as it wrote them; otherwise stars
// from xmp:Rating (1–5), the label from xmp:Label, and the flag: -1 reject,
// at least the keep stars keep, the maybe label maybe, else none. Fails like
// merge_rating on text it does not read.
std::expected<PhotoRating, std::string> rating_in_sidecar(std::string_view text, const XmpSidecarPrefs& prefs);

}  // namespace loupewise::sidecars
