#pragma once
// The plan of an ingest: which photos of which cards go where under which
// names, what is left out and why, and whether it fits.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/json.h"
#include "ingest/card_files.h"
#include "ingest/ingest_options.h"
#include "ingest/name_template.h"
#include "ingest/skip_record.h"

namespace loupewise {
class DbState;
}

namespace loupewise::ingest {

// One photo (or video) to copy, with the final paths of each of its files.
struct PlannedPhoto {
  std::size_t source = 0;  // index into the options' sources
  CardPhoto photo;
  std::string capture_time;                   // capture_time_text form
  std::vector<std::filesystem::path> targets;  // per file: the destination's path
  std::vector<std::filesystem::path> backups;  // per file: the backup's path (empty without backup)
  std::vector<IngestedFile> record;           // per file: its skip-record key
};

// A file left out, with the reason shown to the photographer.
struct FileProblem {
  std::string file;
  std::string reason;
};

struct DestinationSpace {
  std::filesystem::path path;
  std::uint64_t needed = 0;  // bytes the plan writes to this drive (both copies when they share it)
  std::uint64_t free = 0;
  bool fits = true;
};

struct IngestPlan {
  std::vector<PlannedPhoto> photos;  // in sequence order
  int skipped_ingested = 0;          // photos recorded as ingested before
  int duplicates = 0;                // photos found on another card slot too
  int videos_left_out = 0;
  std::uint64_t bytes = 0;  // card bytes to copy
  std::vector<FileProblem> problems;
  std::vector<DestinationSpace> space;

  bool fits() const;
  int files() const;
};

// Makes the plan: walks every source, reads each photo's capture time
// (DateTimeOriginal through the EXIF reader; the file's modification time
// when it has none) and camera body, leaves out videos unless asked for,
// photos on an earlier source with the same name, size and capture time,
// and, when asked, photos the skip record holds; numbers the photos in
// capture order (those skipped keep their numbers) and names the rest from
// the templates, resolving a name that
// is taken (on disk or by an earlier photo of the plan) with "-2", "-3", …
// after the new stem. Fails when a source cannot be read, a destination
// lies inside a source, or the backup and the destination lie one in the
// other.
std::expected<IngestPlan, std::string> make_plan(const IngestOptions& options, DbState& db);

// The plan as the plan_ingest command answers it: counts, bytes, the space
// on each destination, the first five names and the problems.
Json plan_summary_json(const IngestPlan& plan, const IngestOptions& options);

// The refusal of a plan that does not fit: "Not enough free space on …";
// nothing when it fits.
std::optional<std::string> space_refusal(const IngestPlan& plan);

}  // namespace loupewise::ingest
