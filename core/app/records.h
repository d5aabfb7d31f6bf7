#pragma once
// The records and enumerations shared by the whole back end, with their JSON
// forms on the command bridge and the texts they are stored under.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "app/json.h"

namespace loupewise {

enum class RatingTag { None, Keep, Maybe, Reject };
// The colour label of a photo, beside its flag and stars.
enum class ColorLabel { None, Red, Yellow, Green, Blue, Purple };
enum class MediaType { Jpeg, Raw, Other };
enum class PreviewStatus { Pending, Extracting, Ready, FallbackDecoding, Error };
// Whether the last scan found an asset's file: there and readable, not
// found, or there but not readable.
enum class FileState { Present, Missing, Unreadable };

// Stored and transmitted texts ("keep", "raw", "fallback_decoding", …).
std::string_view to_text(RatingTag tag);
std::string_view to_text(ColorLabel label);
std::string_view to_text(MediaType type);
std::string_view to_text(PreviewStatus status);
std::string_view to_text(FileState state);

// Exact, case-sensitive parsing; fails with "Unknown RatingTag: {s}" and so on.
std::expected<RatingTag, std::string> parse_rating_tag(std::string_view s);
std::expected<ColorLabel, std::string> parse_color_label(std::string_view s);
std::expected<MediaType, std::string> parse_media_type(std::string_view s);
std::expected<PreviewStatus, std::string> parse_preview_status(std::string_view s);

// Readers of stored rows never fail: unknown texts fall back to none, other
// and pending.
RatingTag rating_tag_or_default(std::string_view s);
ColorLabel color_label_or_default(std::string_view s);
MediaType media_type_or_default(std::string_view s);
PreviewStatus preview_status_or_default(std::string_view s);
// An unknown stored file state reads as present.
FileState file_state_or_default(std::string_view s);

struct LibraryFolder {
  std::string id;
  std::string root_path;
  std::string display_name;
  std::string scan_status;
  std::int32_t total_count = 0;
  std::int32_t processed_count = 0;
  std::int32_t raw_count = 0;
  std::int32_t jpeg_count = 0;
  std::optional<std::string> last_opened_at;
  std::string created_at;
  std::string updated_at;
  std::string sort_order = "file_name";  // or "capture_time", "sharpness"
};

struct PhotoAsset {
  std::string id;
  std::string folder_id;
  std::string absolute_path;
  std::string normalized_path;
  std::string file_name;
  std::string extension;
  MediaType media_type = MediaType::Other;
  double file_size = 0;
  std::string modified_at;
  std::optional<std::string> capture_time;
  // Where the capture time came from: "exif", or "file_modified" for the
  // file's modification time; null until the EXIF step ran.
  std::optional<std::string> capture_time_source;
  // The camera that took it ("Make Model #serial"), when the EXIF names it.
  std::optional<std::string> camera_body;
  std::optional<std::int32_t> width;
  std::optional<std::int32_t> height;
  std::optional<std::int32_t> orientation;
  RatingTag rating_tag = RatingTag::None;
  int stars = 0;  // 0–5
  ColorLabel color_label = ColorLabel::None;
  PreviewStatus preview_status = PreviewStatus::Pending;
  std::optional<std::string> thumbnail_cache_path;
  std::optional<std::string> preview_cache_path;
  std::optional<std::string> detail_cache_path;
  std::optional<std::string> error_code;
  FileState file_state = FileState::Present;
  // Why the file could not be read when file_state is unreadable.
  std::optional<std::string> file_error;
  // The other file of its RAW+JPEG pair (one photo, two rows), when it has one.
  std::optional<std::string> paired_asset_id;
  std::optional<std::string> paired_extension;
};

struct ExifMetadata {
  std::string asset_id;
  std::optional<std::string> camera_make;
  std::optional<std::string> camera_model;
  std::optional<std::string> lens_model;
  std::optional<std::string> shutter_speed;
  std::optional<std::string> aperture;
  std::optional<std::int32_t> iso;
  std::optional<std::string> focal_length;
  std::optional<std::string> exposure_compensation;
  std::optional<std::string> capture_time;
  std::optional<std::string> original_file_name;
};

// A photo's rating: its flag, stars and colour label.
struct PhotoRating {
  RatingTag flag = RatingTag::None;
  int stars = 0;
  ColorLabel label = ColorLabel::None;
  bool empty() const { return flag == RatingTag::None && stars == 0 && label == ColorLabel::None; }
  bool operator==(const PhotoRating&) const = default;
};

// The highest star number; a photo has 0 to kMaxStars stars.
inline constexpr int kMaxStars = 5;

// Fails with "Stars must be 0 to 5: {stars}" outside that range.
std::expected<int, std::string> checked_stars(std::int64_t stars);

// How ratings are written to and read from XMP sidecars. A keep is
// xmp:Rating keep_stars (1–5), a maybe the label maybe_label (none: nothing
// is written for a maybe), a reject xmp:Rating -1.
struct XmpSidecarPrefs {
  bool enabled = false;       // write every committed rating to the file's sidecar
  bool include_jpeg = false;  // JPEG-only assets get a sidecar too
  int keep_stars = 1;
  std::optional<std::string> maybe_label = "Yellow";
  bool operator==(const XmpSidecarPrefs&) const = default;
};

// The rating a star number found in a file gives under `prefs` (a
// sidecar's or the camera's xmp:Rating, or the camera's EXIF Rating): -1
// reject, at least the keep stars keep, anything else none.
RatingTag rating_tag_for_stars(long stars, const XmpSidecarPrefs& prefs);

// The preview cache's size limit when the user set none: 10 GB.
inline constexpr std::uint64_t kDefaultPreviewCacheLimitBytes = 10'000'000'000;
// The smallest limit a user may set: 100 MB.
inline constexpr std::uint64_t kMinPreviewCacheLimitBytes = 100'000'000;
inline constexpr double kDefaultBurstGapSeconds = 1.0;
inline constexpr double kMinBurstGapSeconds = 0.1;
inline constexpr double kMaxBurstGapSeconds = 10.0;
inline constexpr int kDefaultBlurryBelow = 35;

struct AppPreferences {
  std::string theme = "system";
  std::optional<std::string> language;
  bool auto_advance_after_rating = true;
  bool restore_workspace_on_startup = true;
  XmpSidecarPrefs xmp_sidecars;
  // The bytes the preview cache may take before the least recently shown
  // previews are removed; at least kMinPreviewCacheLimitBytes.
  std::uint64_t preview_cache_limit_bytes = kDefaultPreviewCacheLimitBytes;
  // The largest step between two capture times of one burst, in seconds,
  // kMinBurstGapSeconds to kMaxBurstGapSeconds.
  double burst_gap_seconds = kDefaultBurstGapSeconds;
  // The sharpness score (0–100 against the folder's sharpest) below which a
  // photo reads "possibly blurry", 1 to 99.
  int blurry_below = kDefaultBlurryBelow;
  // A RAW and a JPEG of one stem in one folder show as one photo.
  bool pairs_as_one = true;
  // Which files of a kept pair the keep export copies: "both", "raw" or "jpeg".
  std::string pair_export = "both";
};

struct ShortcutBinding {
  std::string id;
  std::string command_id;
  std::string scope;
  std::string key;
  std::optional<std::string> code;
  bool modifiers_ctrl = false;
  bool modifiers_alt = false;
  bool modifiers_shift = false;
  bool modifiers_meta = false;
  std::optional<std::string> platform;
  bool enabled = true;
  std::int32_t sort_order = 0;
};

// The error value of the emergency-data commands.
struct RecoveryError {
  enum class Kind { FileNotFound, ValidationError, DataTooLarge, IoError, ParseError };
  Kind kind = Kind::IoError;
  std::string message;         // ValidationError, IoError, ParseError
  std::uint32_t max_bytes = 0;  // DataTooLarge
};

// JSON forms: every field present, absent values as null, fields in order.
Json to_json(const LibraryFolder& folder);
Json to_json(const PhotoAsset& asset);
// The same form of `asset` as JSON text, appended to `out` (for long lists).
void append_json(std::string& out, const PhotoAsset& asset);
Json to_json(const ExifMetadata& exif);
Json to_json(const AppPreferences& prefs);
Json to_json(const XmpSidecarPrefs& prefs);
Json to_json(const ShortcutBinding& binding);
Json to_json(const RecoveryError& error);

// Reads preferences from a JSON object: theme required, language null and the
// two booleans true when absent, xmp_sidecars and preview_cache_limit_bytes
// the defaults when absent or null, unknown keys ignored. A cache limit
// below kMinPreviewCacheLimitBytes is an error; so is a burst_gap_seconds
// outside kMinBurstGapSeconds..kMaxBurstGapSeconds (absent or null: 1.0),
// and a blurry_below that is not a whole number from 1 to 99 (absent or null: 35).
// pairs_as_one is true when absent; pair_export "both" when absent or null,
// any text but "both", "raw" and "jpeg" an error.
std::expected<AppPreferences, std::string> preferences_from_json(const Json& value);

// Reads the sidecar settings from a JSON object; every absent key takes its
// default. keep_stars must be 1–5 and maybe_label a non-empty text or null.
std::expected<XmpSidecarPrefs, std::string> xmp_sidecar_prefs_from_json(const Json& value);

// Reads a binding from a JSON object: code and platform may be absent or
// null, every other field is required.
std::expected<ShortcutBinding, std::string> binding_from_json(const Json& value);

// "AppPreferences { theme: \"dark\", language: None, … }", for log lines.
std::string debug_text(const AppPreferences& prefs);

}  // namespace loupewise
