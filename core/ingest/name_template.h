#pragma once
// The folder and file-name templates of an ingest: tokens in braces filled
// from a photo's capture time, the job, the camera, the card and its own
// name, and the checks that keep a name inside the destination and
// acceptable to the file systems cards and drives use (exFAT, FAT, ext4).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace loupewise::ingest {

// A capture time as the camera wrote it (local time, no zone).
struct CaptureTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  bool operator==(const CaptureTime&) const = default;
  auto operator<=>(const CaptureTime&) const = default;
};

// "YYYY-MM-DD HH:MM:SS" (the EXIF reader's rendering of DateTimeOriginal,
// or the catalogue form with a T) read back; nothing for anything else.
std::optional<CaptureTime> parse_capture_time(std::string_view text);

// The local time of Unix second `seconds`, for files without EXIF.
CaptureTime capture_time_from_seconds(std::int64_t seconds);

// "YYYY-MM-DDTHH:MM:SS", the form the skip record stores.
std::string capture_time_text(const CaptureTime& t);

// What the tokens of one photo stand for.
struct NameFields {
  CaptureTime time;
  std::string job;
  std::string camera;       // camera body (EXIF Model), may be empty
  std::string card;         // card label, may be empty
  std::string stem;         // original name without its extension
  std::uint64_t sequence = 1;
  int sequence_width = 4;
};

// The tokens: {YYYY} {YY} {MM} {DD} {hh} {mm} {ss}, {YYYY-MM-DD},
// {YYYYMMDD}, {hhmmss}, {job}, {camera}, {card}, and for file names also
// {name} (original stem), {number} (the digits the original stem ends with,
// empty when none) and {seq} (the sequence number, zero-padded to its
// width). Values are cleaned (clean_component) before they go in.
// A folder template may hold '/' between components; values never add one.

// Checks a template before use: balanced braces, known tokens (file-name
// tokens only when `file_name` is set), no absolute path, no "." or ".."
// component, no character exFAT refuses in its literal text, no empty
// component, and for a file-name template no '/'. The message names the
// problem: "Unknown token {x} in the folder template", …
std::expected<void, std::string> check_template(std::string_view tmpl, bool file_name);

// A folder template filled in: the relative folder path. A component that
// comes out empty (all its tokens empty) is "_". The template must have
// passed check_template.
std::string expand_folder(std::string_view tmpl, const NameFields& fields);

// A file-name template filled in: the new stem, to which each file of the
// photo adds its own extension. One that comes out empty is the original
// stem. The template must have passed check_template.
std::string expand_file_stem(std::string_view tmpl, const NameFields& fields);

// A value made safe as part of one name: characters exFAT refuses
// (" * / : < > ? \ | and control characters) become '_', leading and
// trailing blanks and trailing dots go; "." and ".." become "_".
std::string clean_component(std::string_view value);

// Why the destination's file system would refuse the relative path `rel`
// (each component at most 255 bytes, none empty, "." or "..", no character
// exFAT refuses); nothing when it is fine.
std::optional<std::string> refused_name(std::string_view rel);

}  // namespace loupewise::ingest
