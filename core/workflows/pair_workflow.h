#pragma once
// The RAW/JPEG pair workflow: a directory of RAW files and a directory of
// JPEG files are paired by pair stem key, and the counterparts of one side
// are copied out. Works on the file system only.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/json.h"

namespace loupewise {

// A file of one side: its full path as the listing formed it, and its name.
struct PairFile {
  std::string path;
  std::string name;
};

// One reference key. `match` is empty when the counterpart side lacks the key.
struct PairMatchItem {
  std::string stem;
  PairFile reference;
  std::optional<PairFile> match;
};

struct PairScanResult {
  std::string direction;
  std::string raw_dir;
  std::string jpeg_dir;
  std::int32_t matched_count = 0;
  std::int32_t missing_count = 0;
  std::int32_t total_reference = 0;
  std::vector<PairMatchItem> items;  // by stem, ascending byte order
};

// JSON forms: stem, status ("matched"/"missing"), referencePath,
// referenceName, matchPath, matchName (both null when missing); and
// direction, rawDir, jpegDir, matchedCount, missingCount, totalReference,
// items.
Json to_json(const PairMatchItem& item);
Json to_json(const PairScanResult& result);

// Lists the two directories (their own entries only, links not followed) and
// makes one item per reference key: JPEG keys for "jpeg_to_raw", RAW keys for
// "raw_to_jpeg". Within a side, a later-listed file replaces an earlier one
// with the same key. A file whose name is not valid UTF-8 is
// logged at warning level and left out: no text in the answer could name it. Checks, in this order: "RAW directory not found",
// "JPEG directory not found", "Directories must be different", "Invalid
// direction"; a listing error fails with "Walk error: {e}".
std::expected<PairScanResult, std::string> scan_pair_matches(const std::string& raw_dir, const std::string& jpeg_dir,
                                                             const std::string& direction);

struct CopyMatchedResult {
  std::int32_t copied = 0;
  std::int32_t skipped = 0;  // the same file was there already
  std::int32_t failed = 0;   // not a regular file, or the copy failed
  std::int32_t renamed = 0;  // copied under a "_copy" name: another file bore its name
  std::string first_error;   // "{file name}: {why}" of the first failure; empty while none failed
  std::string target_dir;
};

// JSON form: copied, skipped, failed, renamed, firstError (null while none
// failed), targetDir.
Json to_json(const CopyMatchedResult& result);

// Copies each regular file of `file_paths` into `target_dir` (created when
// needed) under its own name, or the next free copy name, never replacing
// anything (copy_into); a copy found there already counts as skipped. Fails
// only with "Cannot create target dir: {e}", before copying anything.
std::expected<CopyMatchedResult, std::string> copy_matched_files(const std::vector<std::string>& file_paths,
                                                                 const std::string& target_dir);

}  // namespace loupewise
