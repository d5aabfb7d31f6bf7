/*
 * Turns the shared records and enumerations into JSON and text, and reads some of them back. One
 * table per enumeration serves both directions, so the text written for a value is the text parsed
 * for it. The JSON readers fill a default-constructed record, checking the keys they know, and
 * return the message of the first failure, so a caller never receives a half-filled record.
 * Preferences pass their nested sidecar object to its own writer and reader. A photo asset is
 * written straight to text, and its JSON value is parsed back from that text.
 */
#include "app/records.h"

#include "app/json_writer.h"

#include <array>
#include <utility>

namespace loupewise {
namespace {

// Searched from the front in both directions. N must equal the number of rows: a larger N would
// leave value-initialised pairs at the end, whose empty text parse would match.
template <typename E, std::size_t N>
using TextTable = std::array<std::pair<E, std::string_view>, N>;

// Changing a text here orphans rows already stored under the old one: rating_tag_or_default would
// read them as None.
constexpr TextTable<RatingTag, 4> kRatingTags{{
    {RatingTag::None, "none"},
    {RatingTag::Keep, "keep"},
    {RatingTag::Maybe, "maybe"},
    {RatingTag::Reject, "reject"},
}};
constexpr TextTable<ColorLabel, 6> kColorLabels{{
    {ColorLabel::None, "none"},
    {ColorLabel::Red, "red"},
    {ColorLabel::Yellow, "yellow"},
    {ColorLabel::Green, "green"},
    {ColorLabel::Blue, "blue"},
    {ColorLabel::Purple, "purple"},
}};
// The order of rows matters only for the first one, which text_of returns for a value without a
// row. Reading an unknown text is a separate fallback and gives Other.
constexpr TextTable<MediaType, 3> kMediaTypes{{
    {MediaType::Jpeg, "jpeg"},
    {MediaType::Raw, "raw"},
    {MediaType::Other, "other"},
}};
constexpr TextTable<PreviewStatus, 5> kPreviewStatuses{{
    {PreviewStatus::Pending, "pending"},
    {PreviewStatus::Extracting, "extracting"},
    {PreviewStatus::Ready, "ready"},
    {PreviewStatus::FallbackDecoding, "fallback_decoding"},
    {PreviewStatus::Error, "error"},
}};
constexpr TextTable<FileState, 3> kFileStates{{
    {FileState::Present, "present"},
    {FileState::Missing, "missing"},
    {FileState::Unreadable, "unreadable"},
}};

template <typename E, std::size_t N>
std::string_view text_of(const TextTable<E, N>& table, E value) {
  for (const auto& [e, text] : table)
    if (e == value) return text;
  // Reached only by a value with no row, such as an integer cast to the enumeration or an
  // enumerator added without a table entry.
  return table[0].second;
}

// Compares whole texts byte by byte, so case and surrounding spaces count. `name` is used only in
// the message: "Keep" looked up as a RatingTag fails with "Unknown RatingTag: Keep".
template <typename E, std::size_t N>
std::expected<E, std::string> parse(const TextTable<E, N>& table, std::string_view name,
                                    std::string_view s) {
  for (const auto& [e, text] : table)
    if (text == s) return e;
  return std::unexpected("Unknown " + std::string(name) + ": " + std::string(s));
}

// Keeps the key in the object with a null value when there is nothing to write, so readers of the
// JSON see the same set of keys for each record.
template <typename T>
Json nullable(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

// Field readers for record arguments; each names the key that failed.
std::expected<std::string, std::string> required_string(const Json& obj, const char* key) {
  auto it = obj.find(key);
  // Only an absent key counts as missing. A key holding null gets past this line and fails the
  // type check below.
  if (it == obj.end()) return std::unexpected(std::string("missing field `") + key + "`");
  if (!it->is_string()) return std::unexpected(std::string("invalid type for `") + key + "`: expected a string");
  return it->get<std::string>();
}

// Two layers of result: the outer expected tells whether the field was acceptable, the inner
// optional whether it held a text. Callers must check the outer one before they copy the inner
// one.
std::expected<std::optional<std::string>, std::string> optional_string(const Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return std::unexpected(std::string("invalid type for `") + key + "`: expected a string or null");
  return std::optional<std::string>(it->get<std::string>());
}

// With a fallback the key may be absent; with std::nullopt it is required. Null is not treated as
// absent, so {"enabled":null} is a type error even when a fallback is given.
std::expected<bool, std::string> boolean(const Json& obj, const char* key, std::optional<bool> fallback) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (fallback) return *fallback;
    return std::unexpected(std::string("missing field `") + key + "`");
  }
  if (!it->is_boolean()) return std::unexpected(std::string("invalid type for `") + key + "`: expected a boolean");
  return it->get<bool>();
}

// The dump adds the quotes and escapes the content, so a language of en comes out as Some("en")
// and a quote inside the text cannot end it early.
std::string quoted_or_none(const std::optional<std::string>& value) {
  if (!value) return "None";
  return "Some(" + Json(*value).dump() + ")";
}

}  // namespace

// The returned views point at string literals in the tables, so they stay valid for the whole run
// and need no copy.
std::string_view to_text(RatingTag tag) { return text_of(kRatingTags, tag); }
std::string_view to_text(ColorLabel label) { return text_of(kColorLabels, label); }
std::string_view to_text(MediaType type) { return text_of(kMediaTypes, type); }
std::string_view to_text(PreviewStatus status) { return text_of(kPreviewStatuses, status); }
std::string_view to_text(FileState state) { return text_of(kFileStates, state); }

std::expected<RatingTag, std::string> parse_rating_tag(std::string_view s) {
  return parse(kRatingTags, "RatingTag", s);
}
std::expected<ColorLabel, std::string> parse_color_label(std::string_view s) {
  return parse(kColorLabels, "ColorLabel", s);
}
std::expected<MediaType, std::string> parse_media_type(std::string_view s) {
  return parse(kMediaTypes, "MediaType", s);
}
std::expected<PreviewStatus, std::string> parse_preview_status(std::string_view s) {
  return parse(kPreviewStatuses, "PreviewStatus", s);
}

// value_or drops the error message, so the caller cannot tell an unknown text from a stored
// "none". Where that difference matters, use the parse function instead.
RatingTag rating_tag_or_default(std::string_view s) { return parse_rating_tag(s).value_or(RatingTag::None); }
ColorLabel color_label_or_default(std::string_view s) { return parse_color_label(s).value_or(ColorLabel::None); }
MediaType media_type_or_default(std::string_view s) { return parse_media_type(s).value_or(MediaType::Other); }
// There is no public parser for file states, so this one searches the table directly.
FileState file_state_or_default(std::string_view s) {
  return parse(kFileStates, "FileState", s).value_or(FileState::Present);
}
PreviewStatus preview_status_or_default(std::string_view s) {
  return parse_preview_status(s).value_or(PreviewStatus::Pending);
}

Json to_json(const LibraryFolder& f) {
  return Json{{"id", f.id},
              {"rootPath", f.root_path},
              {"displayName", f.display_name},
              {"scanStatus", f.scan_status},
              {"totalCount", f.total_count},
              {"processedCount", f.processed_count},
              {"rawCount", f.raw_count},
              {"jpegCount", f.jpeg_count},
              {"lastOpenedAt", nullable(f.last_opened_at)},
              {"createdAt", f.created_at},
              {"updatedAt", f.updated_at},
              {"sortOrder", f.sort_order}};
}

// Adds to `out` without clearing it, which lets a caller build a long list in one string. The
// chain order is the key order of the output. Empty optionals are written as null, and file_size
// is a double, so 2048 appears as 2048.0.
void append_json(std::string& out, const PhotoAsset& a) {
  JsonObjectText(out)
      .field("id", a.id)
      .field("folderId", a.folder_id)
      .field("absolutePath", a.absolute_path)
      .field("normalizedPath", a.normalized_path)
      .field("fileName", a.file_name)
      .field("extension", a.extension)
      .field("mediaType", to_text(a.media_type))
      .field("fileSize", a.file_size)
      .field("modifiedAt", a.modified_at)
      .field("captureTime", a.capture_time)
      .field("captureTimeSource", a.capture_time_source)
      .field("cameraBody", a.camera_body)
      .field("width", a.width)
      .field("height", a.height)
      .field("orientation", a.orientation)
      .field("ratingTag", to_text(a.rating_tag))
      .field("stars", a.stars)
      .field("colorLabel", to_text(a.color_label))
      .field("previewStatus", to_text(a.preview_status))
      .field("thumbnailCachePath", a.thumbnail_cache_path)
      .field("previewCachePath", a.preview_cache_path)
      .field("detailCachePath", a.detail_cache_path)
      .field("errorCode", a.error_code)
      .field("fileState", to_text(a.file_state))
      .field("fileError", a.file_error)
      .field("pairedAssetId", a.paired_asset_id)
      .field("pairedExtension", a.paired_extension)
      .close();
}

// One field list for both forms: the value is read back from the text.
Json to_json(const PhotoAsset& a) {
  std::string text;
  append_json(text, a);
  // Parsing needs one complete object, which is why the text starts empty and append_json must
  // have closed it. This costs a write and a parse for each asset.
  return Json::parse(text);
}

Json to_json(const ExifMetadata& e) {
  return Json{{"assetId", e.asset_id},
              {"cameraMake", nullable(e.camera_make)},
              {"cameraModel", nullable(e.camera_model)},
              {"lensModel", nullable(e.lens_model)},
              {"shutterSpeed", nullable(e.shutter_speed)},
              {"aperture", nullable(e.aperture)},
              {"iso", nullable(e.iso)},
              {"focalLength", nullable(e.focal_length)},
              {"exposureCompensation", nullable(e.exposure_compensation)},
              {"captureTime", nullable(e.capture_time)},
              {"originalFileName", nullable(e.original_file_name)}};
}

// These are the keys preferences_from_json looks up. Renaming an optional one on this side only
// would make the reader take its default without reporting an error.
Json to_json(const AppPreferences& p) {
  return Json{{"theme", p.theme},
              {"language", nullable(p.language)},
              {"auto_advance_after_rating", p.auto_advance_after_rating},
              {"restore_workspace_on_startup", p.restore_workspace_on_startup},
              {"xmp_sidecars", to_json(p.xmp_sidecars)},
              {"preview_cache_limit_bytes", p.preview_cache_limit_bytes},
              {"burst_gap_seconds", p.burst_gap_seconds},
              {"blurry_below", p.blurry_below},
              {"pairs_as_one", p.pairs_as_one},
              {"pair_export", p.pair_export}};
}

// Takes 64 bits so that the range is checked before narrowing. Cast first, 4294967299 would
// typically become 3 and pass.
std::expected<int, std::string> checked_stars(std::int64_t stars) {
  if (stars < 0 || stars > kMaxStars) return std::unexpected("Stars must be 0 to 5: " + std::to_string(stars));
  return static_cast<int>(stars);
}

// With keep_stars at 3, the number -1 gives Reject, 3 to 5 give Keep, and 0, 2 or -2 give None. It
// relies on keep_stars being at least 1; at 0 an unstarred file would read as Keep. Maybe is never
// returned, since it is expressed by a label and not by stars.
RatingTag rating_tag_for_stars(long stars, const XmpSidecarPrefs& prefs) {
  if (stars == -1) return RatingTag::Reject;
  if (stars >= prefs.keep_stars) return RatingTag::Keep;
  return RatingTag::None;
}

// A null maybe_label has to be written out: the reader takes null as no label, but an absent key
// as the default label.
Json to_json(const XmpSidecarPrefs& p) {
  return Json{{"enabled", p.enabled},
              {"include_jpeg", p.include_jpeg},
              {"keep_stars", p.keep_stars},
              {"maybe_label", nullable(p.maybe_label)}};
}

std::expected<XmpSidecarPrefs, std::string> xmp_sidecar_prefs_from_json(const Json& value) {
  if (!value.is_object()) return std::unexpected("invalid type for `xmp_sidecars`: expected an object");
  XmpSidecarPrefs p;
  // Each flag's current value in the fresh record is its fallback, so the defaults come from the
  // struct and are not repeated here.
  for (auto [key, field] : {std::pair{"enabled", &p.enabled}, std::pair{"include_jpeg", &p.include_jpeg}}) {
    auto flag = boolean(value, key, *field);
    if (!flag) return std::unexpected(flag.error());
    *field = *flag;
  }
  if (auto it = value.find("keep_stars"); it != value.end()) {
    // The integer test comes first, so 3.0 and "3" are refused before the comparisons, and the
    // number is known to be 1 to 5 before it is converted to int.
    if (!it->is_number_integer() || *it < 1 || *it > 5)
      return std::unexpected("invalid value for `keep_stars`: expected 1 to 5");
    p.keep_stars = it->get<int>();
  }
  // Three cases: an absent key keeps the default label, null clears it, and a text replaces it.
  // optional_string alone would merge the first two.
  if (value.contains("maybe_label")) {
    auto label = optional_string(value, "maybe_label");
    if (!label) return std::unexpected(label.error());
    // Refusing an empty text leaves null as the only way to say that a maybe has no label.
    if (*label && (*label)->empty()) return std::unexpected("invalid value for `maybe_label`: empty");
    p.maybe_label = *label;
  }
  return p;
}

Json to_json(const ShortcutBinding& b) {
  return Json{{"id", b.id},
              {"command_id", b.command_id},
              {"scope", b.scope},
              {"key", b.key},
              {"code", nullable(b.code)},
              {"modifiers_ctrl", b.modifiers_ctrl},
              {"modifiers_alt", b.modifiers_alt},
              {"modifiers_shift", b.modifiers_shift},
              {"modifiers_meta", b.modifiers_meta},
              {"platform", nullable(b.platform)},
              {"enabled", b.enabled},
              {"sort_order", b.sort_order}};
}

// The type text decides which other key follows: a message, a byte limit or none. Members that the
// kind does not use are left out, not written as null.
Json to_json(const RecoveryError& e) {
  using K = RecoveryError::Kind;
  switch (e.kind) {
    case K::FileNotFound:
      return Json{{"type", "FileNotFound"}};
    case K::ValidationError:
      return Json{{"type", "ValidationError"}, {"message", e.message}};
    case K::DataTooLarge:
      return Json{{"type", "DataTooLarge"}, {"max_bytes", e.max_bytes}};
    case K::IoError:
      return Json{{"type", "IoError"}, {"message", e.message}};
    case K::ParseError:
      return Json{{"type", "ParseError"}, {"message", e.message}};
  }
  // Reached only when `kind` holds a value outside the enumerators. With no default label in the
  // switch, a compiler can still warn about a new Kind that has no case.
  return Json{{"type", "IoError"}, {"message", e.message}};
}

// Absent and null are not handled alike throughout: both mean the default for the nested object,
// the numbers and pair_export, but for the booleans null is an error.
std::expected<AppPreferences, std::string> preferences_from_json(const Json& value) {
  if (!value.is_object()) return std::unexpected("invalid type: expected an object");
  AppPreferences p;
  auto theme = required_string(value, "theme");
  if (!theme) return std::unexpected(theme.error());
  p.theme = *theme;
  auto language = optional_string(value, "language");
  if (!language) return std::unexpected(language.error());
  p.language = *language;
  // The fallback is written here and not taken from the struct, so a changed default in
  // AppPreferences must be changed here as well. The same holds for the next flag and
  // pairs_as_one.
  auto advance = boolean(value, "auto_advance_after_rating", true);
  if (!advance) return std::unexpected(advance.error());
  p.auto_advance_after_rating = *advance;
  auto restore = boolean(value, "restore_workspace_on_startup", true);
  if (!restore) return std::unexpected(restore.error());
  p.restore_workspace_on_startup = *restore;
  if (auto it = value.find("xmp_sidecars"); it != value.end() && !it->is_null()) {
    auto sidecars = xmp_sidecar_prefs_from_json(*it);
    if (!sidecars) return std::unexpected(sidecars.error());
    p.xmp_sidecars = *sidecars;
  }
  if (auto it = value.find("preview_cache_limit_bytes"); it != value.end() && !it->is_null()) {
    // The unsigned test must come before the conversion, or a negative number could turn into a
    // huge limit. 250000000 passes; -1 and 2.5e8 do not, the latter being parsed as floating
    // point.
    if (!it->is_number_unsigned() || it->get<std::uint64_t>() < kMinPreviewCacheLimitBytes)
      return std::unexpected("invalid value for `preview_cache_limit_bytes`: expected a whole number of bytes, at least " +
                             std::to_string(kMinPreviewCacheLimitBytes));
    p.preview_cache_limit_bytes = it->get<std::uint64_t>();
  }
  if (auto it = value.find("burst_gap_seconds"); it != value.end() && !it->is_null()) {
    // Whole and fractional numbers are both accepted, and both bounds are included. The message
    // spells the bounds out, so it must follow the constants if they change.
    if (!it->is_number() || it->get<double>() < kMinBurstGapSeconds || it->get<double>() > kMaxBurstGapSeconds)
      return std::unexpected("invalid value for `burst_gap_seconds`: expected seconds from 0.1 to 10");
    p.burst_gap_seconds = it->get<double>();
  }
  if (auto it = value.find("blurry_below"); it != value.end() && !it->is_null()) {
    // Compared as 64 bits before narrowing, since 4294967331 cut to 32 bits would typically read
    // as 35 and slip through.
    if (!it->is_number_integer() || it->get<std::int64_t>() < 1 || it->get<std::int64_t>() > 99)
      return std::unexpected("invalid value for `blurry_below`: expected a whole score from 1 to 99");
    p.blurry_below = it->get<int>();
  }
  auto pairs = boolean(value, "pairs_as_one", true);
  if (!pairs) return std::unexpected(pairs.error());
  p.pairs_as_one = *pairs;
  if (auto it = value.find("pair_export"); it != value.end() && !it->is_null()) {
    if (!it->is_string() || (*it != "both" && *it != "raw" && *it != "jpeg"))
      return std::unexpected("invalid value for `pair_export`: expected \"both\", \"raw\" or \"jpeg\"");
    p.pair_export = it->get<std::string>();
  }
  return p;
}

std::expected<ShortcutBinding, std::string> binding_from_json(const Json& value) {
  if (!value.is_object()) return std::unexpected("invalid type: expected an object");
  ShortcutBinding b;
  // The pairs hold pointers into `b`, so each pass fills one member directly and the first bad key
  // ends the read.
  for (auto [key, field] : {std::pair{"id", &b.id}, std::pair{"command_id", &b.command_id},
                            std::pair{"scope", &b.scope}, std::pair{"key", &b.key}}) {
    auto text = required_string(value, key);
    if (!text) return std::unexpected(text.error());
    *field = *text;
  }
  for (auto [key, field] : {std::pair{"code", &b.code}, std::pair{"platform", &b.platform}}) {
    auto text = optional_string(value, key);
    if (!text) return std::unexpected(text.error());
    *field = *text;
  }
  for (auto [key, field] :
       {std::pair{"modifiers_ctrl", &b.modifiers_ctrl}, std::pair{"modifiers_alt", &b.modifiers_alt},
        std::pair{"modifiers_shift", &b.modifiers_shift}, std::pair{"modifiers_meta", &b.modifiers_meta},
        std::pair{"enabled", &b.enabled}}) {
    // std::nullopt makes each flag required: a binding without `enabled` is an error, although the
    // struct starts with true.
    auto flag = boolean(value, key, std::nullopt);
    if (!flag) return std::unexpected(flag.error());
    *field = *flag;
  }
  auto it = value.find("sort_order");
  if (it == value.end()) return std::unexpected("missing field `sort_order`");
  auto order = as_int32(*it);
  if (!order) return std::unexpected("invalid type for `sort_order`: expected a 32-bit integer");
  b.sort_order = *order;
  return b;
}

// Shows the theme, the language and two of the flags. Two sets of preferences that differ only in
// sidecar, cache, burst, blur or pair settings give the same line.
std::string debug_text(const AppPreferences& p) {
  return "AppPreferences { theme: " + Json(p.theme).dump() + ", language: " + quoted_or_none(p.language) +
         ", auto_advance_after_rating: " + (p.auto_advance_after_rating ? "true" : "false") +
         ", restore_workspace_on_startup: " + (p.restore_workspace_on_startup ? "true" : "false") + " }";
}

}  // namespace loupewise
