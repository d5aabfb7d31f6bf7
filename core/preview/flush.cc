#include "preview/flush.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>

#include "app/clock.h"
#include "catalog/db_state.h"
#include "catalog/sidecar_prefs.h"
#include "app/logging.h"
#include "preview/statements.h"

namespace loupewise::preview {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::preview::pipeline";
constexpr std::string_view kMarkFailed = "UPDATE photo_assets SET preview_status = 'error', error_code = ?1 WHERE id = ?2";
constexpr std::string_view kMarkReady =
    "UPDATE photo_assets SET preview_status = 'ready', thumbnail_cache_path = ?1, preview_cache_path = ?2 WHERE id = ?3";
constexpr std::string_view kInsertExif =
    "INSERT OR REPLACE INTO exif_metadata\n"
    "                     (asset_id, camera_make, camera_model, lens_model, shutter_speed, aperture, iso, "
    "focal_length, exposure_compensation, capture_time, original_file_name)\n"
    "                     VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)";
// The picture size the EXIF record declares (the sensor's, for a camera
// file), kept with the photo so the page can tell when a preview is smaller.
constexpr std::string_view kSetSize = "UPDATE photo_assets SET width = ?1, height = ?2 WHERE id = ?3";

// When the picture was taken, from its EXIF or else from the file's
// modification time (UTC), and its camera body.
constexpr std::string_view kSetCapture =
    "UPDATE photo_assets SET capture_time = COALESCE(?1, modified_at || 'Z'),\n"
    "capture_time_source = CASE WHEN ?1 IS NULL THEN 'file_modified' ELSE 'exif' END, camera_body = ?2 WHERE id = ?3";

// The stars the ready entries' cameras stored, with the flag they map to as
// sidecar stars do, handed to `take`: an asset takes one only when it is
// unrated and was never rated here, like a sidecar's at the scan.
TakenRatings take_camera_ratings(sqlite3* db, const std::vector<ReadyResult>& ready, const TakeFoundRatings& take) {
  if (!take) return {};
  std::optional<XmpSidecarPrefs> prefs;
  std::vector<FoundRating> found;
  for (const auto& entry : ready) {
    if (!entry.camera_rating) continue;
    if (!prefs) prefs = stored_sidecar_prefs(db);
    const int stars = std::clamp(*entry.camera_rating, 0, kMaxStars);
    const PhotoRating rating{rating_tag_for_stars(*entry.camera_rating, *prefs), stars, ColorLabel::None};
    if (!rating.empty()) found.push_back({entry.asset_id, rating, std::nullopt});
  }
  auto taken = take(db, found);
  if (!taken) return {};
  return std::move(*taken);
}

// The positive whole number `record` holds at `key`, if any.
std::optional<std::int64_t> positive(const nlohmann::json& record, const char* key) {
  if (!record.is_object() || !record.contains(key) || !record[key].is_number_unsigned()) return std::nullopt;
  const auto number = record[key].get<std::uint64_t>();
  return number > 0 && number <= INT32_MAX ? std::optional(static_cast<std::int64_t>(number)) : std::nullopt;
}

// Inserts the EXIF row of one ready entry with the prepared `insert`, and
// the photo's picture size when the record has both sides with `set_size`;
// unparsable text and statement errors are skipped.
void insert_exif(sql::Statement& insert, sql::Statement& set_size, const std::string& asset_id,
                 const std::string& exif_json) {
  nlohmann::json record = nlohmann::json::parse(exif_json, nullptr, false);
  if (record.is_discarded()) return;
  const auto width = positive(record, "width");
  const auto height = positive(record, "height");
  if (width && height && set_size.ok()) {
    (void)set_size.bind(1, *width).bind(2, *height).bind(3, std::string_view(asset_id)).run();
    set_size.reset();
  }
  auto text = [&](const char* key) -> std::optional<std::string> {
    if (!record.is_object() || !record.contains(key) || !record[key].is_string()) return std::nullopt;
    return record[key].get<std::string>();
  };
  insert.bind(1, std::string_view(asset_id));
  const char* keys[] = {"camera_make", "camera_model", "lens_model", "shutter_speed", "aperture"};
  for (int i = 0; i < 5; ++i) insert.bind(2 + i, text(keys[i]));
  std::optional<std::int64_t> iso;
  if (record.is_object() && record.contains("iso")) {
    const auto& value = record["iso"];
    if (value.is_number_unsigned()) {
      if (value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) iso = value.get<std::int64_t>();
    } else if (value.is_number_integer()) {
      iso = value.get<std::int64_t>();
    }
  }
  if (iso) insert.bind(7, *iso);
  else insert.bind_null(7);
  const char* later[] = {"focal_length", "exposure_compensation", "capture_time", "original_file_name"};
  for (int i = 0; i < 4; ++i) insert.bind(8 + i, text(later[i]));
  (void)insert.run();
  insert.reset();
}

// Which results of one flush reached the catalogue, and how many camera
// ratings were taken.
struct Written {
  std::vector<bool> failures;
  std::vector<bool> ready;
  TakenRatings camera_ratings;
  std::vector<std::string> evicted;  // the assets marked evicted
};

bool run_logged(sql::Statement& statement, const std::string& asset_id) {
  auto ok = statement.run();
  statement.reset();
  if (!ok) log::warn(kTarget, "Preview result for " + asset_id + " not stored: " + ok.error());
  return ok.has_value();
}

// The catalogue writes of one flush: failures, then each ready entry's
// paths, EXIF row and camera rating, then the evicted previews' assets sent
// back to pending marked evicted. A statement that fails is logged and
// skipped; its result is marked unwritten.
Written write_results(sqlite3* db, const std::vector<FailedResult>& failures, const std::vector<ReadyResult>& ready,
                      const std::vector<EvictedPreview>& evicted, const TakeFoundRatings& take) {
  Written written{std::vector<bool>(failures.size(), false), std::vector<bool>(ready.size(), false), {}, {}};
  sql::Statement mark_failed(db, kMarkFailed);
  sql::Statement mark_ready(db, kMarkReady);
  sql::Statement insert(db, kInsertExif);
  sql::Statement set_size(db, kSetSize);
  sql::Statement set_capture(db, kSetCapture);
  for (std::size_t i = 0; i < failures.size() && mark_failed.ok(); ++i) {
    const auto& failure = failures[i];
    mark_failed.bind(1, std::string_view(failure.error)).bind(2, std::string_view(failure.asset_id));
    written.failures[i] = run_logged(mark_failed, failure.asset_id);
  }
  for (std::size_t i = 0; i < ready.size(); ++i) {
    const auto& entry = ready[i];
    written.ready[i] = true;
    if (!entry.thumbnail_path.empty()) {
      written.ready[i] = mark_ready.ok();
      if (mark_ready.ok()) {
        mark_ready.bind(1, std::string_view(entry.thumbnail_path))
            .bind(2, std::string_view(entry.preview_path))
            .bind(3, std::string_view(entry.asset_id));
        written.ready[i] = run_logged(mark_ready, entry.asset_id);
      }
    }
    if (entry.exif_json && insert.ok()) insert_exif(insert, set_size, entry.asset_id, *entry.exif_json);
    if (entry.exif_json && set_capture.ok()) {
      set_capture.bind(1, entry.capture_instant).bind(2, entry.camera_body).bind(3, std::string_view(entry.asset_id));
      (void)run_logged(set_capture, entry.asset_id);
    }
  }
  if (!evicted.empty()) {
    sql::Statement mark(db, kMarkEvicted);
    for (const auto& preview : evicted) {
      if (!mark.ok()) break;
      mark.bind(1, std::string_view(preview.asset_id)).bind(2, std::string_view(preview.path));
      if (run_logged(mark, preview.asset_id) && sqlite3_changes(db) > 0) written.evicted.push_back(preview.asset_id);
    }
  }
  written.camera_ratings = take_camera_ratings(db, ready, take);
  return written;
}

// Writes the flush in one transaction: a commit per result kept the
// catalogue locked for as long as a few thousand commits take, and every
// command the user waited on queued behind it. When the transaction cannot
// be committed, the writes are made again one by one.
Written write_results_together(sqlite3* db, const std::vector<FailedResult>& failures,
                               const std::vector<ReadyResult>& ready, const std::vector<EvictedPreview>& evicted,
                               const TakeFoundRatings& take) {
  if (sql::Transaction transaction(db); transaction.begun()) {
    Written written = write_results(db, failures, ready, evicted, take);
    if (transaction.open() && transaction.commit()) return written;
  }
  return write_results(db, failures, ready, evicted, take);
}

}  // namespace

std::expected<std::size_t, std::string> flush_results(Host& host, DbState& db, ResultBuffers& results,
                                                      PreviewScheduler* scheduler, const TakeFoundRatings& take) {
  auto failures = results.take_failures();
  auto ready = results.take_ready();
  auto evicted = results.take_evicted();
  if (failures.empty() && ready.empty() && evicted.empty()) {
    report_progress(host, results, scheduler);
    return 0;
  }
  Written written;
  {
    auto guard = db.lock();
    written = write_results_together(guard.get(), failures, ready, evicted, take);
  }
  // The events follow the writes, so a page that reloads on an event reads
  // them; a result the catalogue did not take is not announced (its asset
  // stays unready and is queued again by the next start of processing).
  for (std::size_t i = 0; i < failures.size(); ++i) {
    const auto& failure = failures[i];
    if (written.failures[i])
      host.emit("preview://failed", Json{{"asset_id", failure.asset_id}, {"error", failure.error}});
  }
  for (std::size_t i = 0; i < ready.size(); ++i) {
    const auto& entry = ready[i];
    if (!written.ready[i]) continue;
    if (!entry.thumbnail_path.empty())
      host.emit("preview://ready", Json{{"asset_id", entry.asset_id},
                                       {"thumbnail_path", entry.thumbnail_path},
                                       {"preview_path", entry.preview_path}});
    if (entry.exif_json) host.emit("exif://ready", Json{{"asset_id", entry.asset_id}});
  }
  if (const auto count = std::ranges::count(written.camera_ratings.taken, true); count > 0) {
    host.emit("ratings://from-camera", Json{{"count", count}});
    emit_ratings_changed(host, written.camera_ratings.changed);
  }
  if (!written.evicted.empty()) host.emit("preview://evicted", Json{{"asset_ids", written.evicted}});
  report_progress(host, results, scheduler);
  return failures.size() + ready.size();
}

void report_progress(Host& host, ResultBuffers& results, PreviewScheduler* scheduler) {
  const std::uint64_t buffered = results.ready_count() + results.failure_count();
  if (!scheduler) return;
  scheduler->measure(
      [&](const SchedulerCounts& c) { return buffered + c.queued + c.active; },
      [&](const SchedulerCounts& c, std::uint64_t pending, std::uint64_t previous) {
        const std::uint64_t total = std::max(c.total, c.completed);
        if (pending == 0 && total == 0) return;
        host.emit("pipeline://progress", Json{{"completed", c.completed}, {"pending", pending}, {"total", total}});
        if (previous != 0 && pending == 0 && total != 0)
          host.emit("pipeline://completed", Json{{"completed", c.completed}, {"total", total}});
      });
}

}  // namespace loupewise::preview

