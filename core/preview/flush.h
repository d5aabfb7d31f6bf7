#pragma once
// Carrying buffered results into the catalogue and to the front end, and
// the progress reports computed from the buffers and the scheduler.
#include <cstddef>
#include <expected>
#include <string>

#include "app/host.h"
#include "catalog/found_ratings.h"
#include "preview/results.h"
#include "preview/scheduler.h"

namespace loupewise {
class DbState;
}

namespace loupewise::preview {

// Takes every buffered result and, under one hold of the catalogue lock,
// writes the failures ("preview://failed" each), then the ready entries
// ("preview://ready" for a preview, the EXIF insert and "exif://ready" for
// EXIF text), hands the ratings the cameras stored to `take` (which gives
// them to unrated assets never rated here; "ratings://from-camera" {count}
// and "ratings://changed" once when any was taken; without `take` they are
// not looked at), marks the assets whose previews the cache evicted
// ("preview://evicted" {asset_ids} once), then reports progress. Only
// results the catalogue took are announced. Statement errors are ignored.
// Returns the number of results taken; with none it only reports progress.
std::expected<std::size_t, std::string> flush_results(Host& host, DbState& db, ResultBuffers& results,
                                                      PreviewScheduler* scheduler, const TakeFoundRatings& take = {});

// pending = buffered results + queued + active tasks; emits
// "pipeline://progress" unless pending and total are both zero, and
// "pipeline://completed" when pending has just fallen to zero. Does nothing
// without a scheduler.
void report_progress(Host& host, ResultBuffers& results, PreviewScheduler* scheduler);

}  // namespace loupewise::preview
