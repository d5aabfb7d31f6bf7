#pragma once
// Selection sources: a client's list of wanted file names is matched against
// the whole library by stem key, and the chosen source files are copied out.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/host.h"
#include "app/json.h"
#include "workflows/copy_failures.h"

namespace loupewise {

class DbState;

// The library asset chosen for a requested name.
struct MatchedSource {
  std::string path;        // absolute_path
  std::string file_name;
  std::string media_type;  // stored text: jpeg, raw or other
  std::int64_t size_bytes = 0;
};

// One row per requested name; `source` is empty when nothing was found.
struct SelectionMatchRow {
  std::string requested_file_name;
  std::string stem;
  std::optional<MatchedSource> source;
};

// JSON form: requestedFileName, stem, found, matchedPath, matchedFileName,
// mediaType, sizeBytes (a double); the last four are null when not found.
Json to_json(const SelectionMatchRow& row);

// Preference of a library asset as a source: 3 for RAW (by media type or by a
// RAW extension), 2 for JPEG, 1 for anything else.
int media_preference_rank(std::string_view media_type, std::string_view extension);

// Finds the best library source for each of `file_names`, in request order
// (duplicates give duplicate rows). Candidates share the name's stem key; the
// largest (exists on disk, in `folder_id`, rank, size) wins, a later catalogue
// row winning a tie, and the winner is looked up on disk once more. Holds the
// catalogue lock only while it reads the asset table (once); the files are
// looked at without it. Fails with "Query error: {e}".
std::expected<std::vector<SelectionMatchRow>, std::string> match_selection_sources(
    DbState& db, const std::optional<std::string>& folder_id, const std::vector<std::string>& file_names);

struct ExportSelectionResult {
  std::int32_t copied = 0;
  std::int32_t skipped = 0;        // not written: the same file was there already
  std::int32_t already_there = 0;  // the same number, under the name the page reads
  std::int32_t missing = 0;  // source path did not exist
  std::int32_t renamed = 0;  // copied under a "_copy" name: another file bore its name
  CopyFailures failures;     // copies that failed
  std::string target_dir;
};

// JSON form: copied, skipped, alreadyThere, missing, renamed, failed,
// firstError (null while none failed), targetDir.
Json to_json(const ExportSelectionResult& result);

// Copies each existing source into `target_dir` (created when needed) under
// its own name, or the next free copy name, never replacing a file
// (copy_into). A copy found there already counts as skipped and as already
// there. Sends export://progress after copy attempts at positions that are
// multiples of 10 and at the last, then export://completed (with the
// failures: failed_count, first_error, failed_files). Fails, before copying
// anything, with "Cannot create target dir: {e}", or "None of the {n} files
// were found: is the card or drive connected?" when no source exists. Never
// touches the catalogue.
std::expected<ExportSelectionResult, std::string> export_selection_sources(
    Host& host, const std::vector<std::string>& source_paths, const std::string& target_dir);

}  // namespace loupewise
