#pragma once
// Running an ingest plan: every photo copied and verified to the
// destination and the backup, the skip record kept as files land,
// progress per source, cancel, a card pulled out, a destination that fills.
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "app/host.h"
#include "app/json.h"
#include "ingest/ingest_plan.h"
#include "ingest/verified_copy.h"

namespace loupewise::ingest {

enum class SourceState { Completed, Stopped, Cancelled };

struct SourceOutcome {
  SourceState state = SourceState::Completed;
  std::string message;  // why it stopped; empty when it completed
  int files_done = 0;
  int files_total = 0;
};

struct IngestSummary {
  int copied = 0;      // files copied to every destination and verified
  int skipped = 0;     // photos left out as ingested before
  int duplicates = 0;  // photos left out as on another card slot
  int verified = 0;    // copies read back and matched (a file with a backup counts twice)
  std::vector<FileProblem> failed;
  std::vector<SourceOutcome> sources;
  bool cancelled = false;
};

struct RunControl {
  const std::atomic<bool>* cancel = nullptr;
  // Test hooks: called after each photo has landed (on the thread that
  // finishes the copies), and handed on to every copy.
  std::function<void(const PlannedPhoto&)> after_photo;
  decltype(CopyControl::tamper) tamper;
};

// Copies the plan's photos in order. Events, each with `ingest_id`:
// "ingest://progress" per source at most every 250 ms and after each photo
// (`source`, `label`, `files_done`, `files_total`, `bytes_done`,
// `bytes_total`, `mb_per_s`, `seconds_left`) and "ingest://file" for each
// file that landed (`source`, `path`, `backup_path`). Each file goes into
// the skip record as it lands. A card that is gone or cannot be read stops
// its source; a full destination stops the ingest; cancel stops it at
// once. Whatever landed stays, verified; nothing partial is left.
IngestSummary run_plan(const IngestPlan& plan, const IngestOptions& options, DbState& db, Host& host,
                       const std::string& ingest_id, const RunControl& control);

// The summary as start_ingest answers it and "ingest://completed" carries it.
Json summary_json(const IngestSummary& summary, const IngestOptions& options);

}  // namespace loupewise::ingest
