#pragma once
// The image analysis in the catalogue (table photo_analysis): which assets
// wait for it, storing results, and reading them back for the commands.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "analysis/analysis.h"
#include "analysis/grouping.h"
#include "analysis/sharpness_score.h"
#include "app/json.h"

namespace loupewise::preview {

// An asset whose preview waits to be analysed.
struct AnalysisJob {
  std::string asset_id;
  std::string preview_path;
  std::string modified_at;  // the asset's, stored with the result
  std::string absolute_path;  // the camera file, whose maker notes hold the AF point
};

// The outcome of one job: the measures, or why the preview did not decode.
struct AnalysisOutcome {
  AnalysisJob job;
  std::expected<analysis::PreviewAnalysis, std::string> result;
  std::optional<analysis::FocusArea> focus;  // the camera's AF point or area
};

// Up to `limit` assets with a ready preview and no analysis, or one made
// before the file last changed (its modified_at differs).
std::expected<std::vector<AnalysisJob>, std::string> assets_to_analyse(sqlite3* db, int limit);

// Stores the outcomes in one transaction, replacing earlier rows; an
// outcome whose asset is gone is dropped. Answers the ids stored.
std::expected<std::vector<std::string>, std::string> store_analyses(sqlite3* db,
                                                                    const std::vector<AnalysisOutcome>& outcomes);

// The stored analysis of `asset_id` as the page reads it (camelCase keys:
// assetId, error, hash as 16 hex digits, sharpness {columns, rows, tiles,
// best, score}, histogram {luma, red, green, blue}, clippedHighlights,
// clippedShadows, focusArea {left, top, width, height} or null); best is
// the best tile under the focus area when the camera recorded one, and
// score that against the folder's sharpest (0–100). Null when the asset has no analysis yet.
std::expected<Json, std::string> photo_analysis_json(sqlite3* db, const std::string& asset_id);

// The folder's files as the grouping rule sees them, sorted for it: the
// body from camera_body (none reads as one unnamed body), the capture time
// in seconds with the body's clock shift in the folder added, the exposure
// bias from the EXIF record, the hash from the analysis. A photo whose time
// came from the file's modification time has none here: it is never
// grouped and sorts last.
std::expected<std::vector<analysis::GroupCandidate>, std::string> group_candidates(sqlite3* db,
                                                                                    const std::string& folder_id);

// The gap preference (burst_gap_seconds), 1.0 when unset or unreadable.
double stored_burst_gap(sqlite3* db);

// The folder's bursts and brackets: [{kind: "burst"|"bracket", assetIds,
// frames, sharpestId, scores: {asset id: 0–100}}], scores relative to the
// sharpest frame of the group.
std::expected<Json, std::string> folder_groups_json(sqlite3* db, const std::string& folder_id,
                                                    const analysis::GroupingRule& rule = {});

}  // namespace loupewise::preview
