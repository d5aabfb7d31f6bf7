#include "preview/analysis_store.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>

#include "analysis/sharpness_score.h"
#include "app/records.h"
#include "catalog/capture_clock.h"
#include "catalog/sqlite.h"

namespace loupewise::preview {
namespace {

std::vector<std::uint8_t> tile_bytes(const analysis::SharpnessMap& map) {
  std::vector<std::uint8_t> bytes(map.tiles.size() * sizeof(float));
  std::memcpy(bytes.data(), map.tiles.data(), bytes.size());  // little-endian machines only
  return bytes;
}

std::vector<std::uint8_t> histogram_bytes(const analysis::Exposure& e) {
  std::vector<std::uint8_t> bytes(4 * 256 * sizeof(std::uint32_t));
  std::uint8_t* out = bytes.data();
  for (const auto* channel : {&e.luma, &e.red, &e.green, &e.blue}) {
    std::memcpy(out, channel->data(), 256 * sizeof(std::uint32_t));
    out += 256 * sizeof(std::uint32_t);
  }
  return bytes;
}

std::vector<float> floats_of(const std::vector<std::uint8_t>& bytes) {
  std::vector<float> values(bytes.size() / sizeof(float));
  std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
  return values;
}

std::optional<double> number_in(std::string_view text) {
  double value = 0;
  while (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

std::string hex(std::uint64_t hash) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
  return buf;
}

}  // namespace

std::expected<std::vector<AnalysisJob>, std::string> assets_to_analyse(sqlite3* db, int limit) {
  sql::Statement select(db,
                        "SELECT a.id, a.preview_cache_path, a.modified_at, a.absolute_path FROM photo_assets a\n"
                        "  LEFT JOIN photo_analysis p ON p.asset_id = a.id\n"
                        " WHERE a.preview_status = 'ready' AND a.preview_cache_path IS NOT NULL\n"
                        "   AND (p.asset_id IS NULL OR p.source_modified_at != a.modified_at)\n"
                        " LIMIT ?1");
  if (!select.ok()) return std::unexpected(select.error());
  select.bind(1, limit);
  std::vector<AnalysisJob> jobs;
  auto read = sql::for_each_row(select, [&](const sql::Statement& row) {
    jobs.push_back({row.text(0), row.text(1), row.text(2), row.text(3)});
  });
  if (!read) return std::unexpected(read.error());
  return jobs;
}

std::expected<std::vector<std::string>, std::string> store_analyses(sqlite3* db,
                                                                    const std::vector<AnalysisOutcome>& outcomes) {
  sql::Transaction transaction(db, sql::Transaction::Kind::Immediate);
  if (!transaction.begun()) return std::unexpected(transaction.begun().error());
  sql::Statement upsert(db,
                        "INSERT OR REPLACE INTO photo_analysis (asset_id, source_modified_at, error, difference_hash,\n"
                        "    sharpness_columns, sharpness_rows, sharpness_tiles, sharpness_best, histogram,\n"
                        "    clipped_highlights, clipped_shadows, focus_left, focus_top, focus_width, focus_height)\n"
                        "SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15 WHERE EXISTS (SELECT 1 FROM photo_assets WHERE id = ?1)");
  if (!upsert.ok()) return std::unexpected(upsert.error());
  std::vector<std::string> stored;
  for (const AnalysisOutcome& o : outcomes) {
    upsert.reset();
    upsert.bind(1, std::string_view(o.job.asset_id)).bind(2, std::string_view(o.job.modified_at));
    if (o.result) {
      const analysis::PreviewAnalysis& a = *o.result;
      upsert.bind_null(3)
          .bind(4, static_cast<std::int64_t>(a.hash))
          .bind(5, a.sharpness.columns)
          .bind(6, a.sharpness.rows)
          .bind_blob(7, tile_bytes(a.sharpness))
          .bind(8, static_cast<double>(analysis::focus_value(a.sharpness, o.focus)))
          .bind_blob(9, histogram_bytes(a.exposure))
          .bind(10, a.exposure.clipped_highlights)
          .bind(11, a.exposure.clipped_shadows);
    } else {
      upsert.bind(3, std::string_view(o.result.error()));
      for (int i = 4; i <= 11; ++i) upsert.bind_null(i);
    }
    if (o.focus) upsert.bind(12, o.focus->left).bind(13, o.focus->top).bind(14, o.focus->width).bind(15, o.focus->height);
    else for (int i = 12; i <= 15; ++i) upsert.bind_null(i);
    if (auto ok = upsert.run(); !ok) return std::unexpected(ok.error());
    if (sqlite3_changes(db) > 0) stored.push_back(o.job.asset_id);
  }
  if (auto ok = transaction.commit(); !ok) return std::unexpected(ok.error());
  return stored;
}

std::expected<Json, std::string> photo_analysis_json(sqlite3* db, const std::string& asset_id) {
  sql::Statement select(db,
                        "SELECT p.error, p.difference_hash, p.sharpness_columns, p.sharpness_rows, p.sharpness_tiles,\n"
                        "       p.sharpness_best, p.histogram, p.clipped_highlights, p.clipped_shadows,\n"
                        "       p.focus_left, p.focus_top, p.focus_width, p.focus_height,\n"
                        "       (SELECT MAX(q.sharpness_best) FROM photo_analysis q JOIN photo_assets b ON b.id = q.asset_id\n"
                        "         WHERE b.folder_id = a.folder_id)\n"
                        "  FROM photo_analysis p JOIN photo_assets a ON a.id = p.asset_id WHERE p.asset_id = ?1");
  if (!select.ok()) return std::unexpected(select.error());
  select.bind(1, std::string_view(asset_id));
  auto row = select.step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return Json(nullptr);
  Json out = {{"assetId", asset_id}, {"error", nullptr}, {"hash", nullptr}, {"sharpness", nullptr},
              {"histogram", nullptr}, {"clippedHighlights", nullptr}, {"clippedShadows", nullptr},
              {"focusArea", nullptr}};
  if (!select.is_null(9))
    out["focusArea"] = {{"left", select.real(9)}, {"top", select.real(10)}, {"width", select.real(11)},
                        {"height", select.real(12)}};
  if (!select.is_null(0)) {
    out["error"] = select.text(0);
    return out;
  }
  out["hash"] = hex(static_cast<std::uint64_t>(select.int64(1)));
  const double best = select.real(5), folder_best = select.real(13);
  out["sharpness"] = {{"columns", select.int64(2)},
                      {"rows", select.int64(3)},
                      {"tiles", floats_of(select.blob(4))},
                      {"best", best},
                      {"score", folder_best > 0 ? static_cast<int>(std::lround(100 * best / folder_best)) : 0}};
  const std::vector<std::uint8_t> bytes = select.blob(6);
  Json histogram = Json::object();
  const char* names[] = {"luma", "red", "green", "blue"};
  for (int c = 0; c < 4; ++c) {
    std::vector<std::uint32_t> counts(256);
    if (bytes.size() == 4 * 256 * sizeof(std::uint32_t))
      std::memcpy(counts.data(), bytes.data() + c * 256 * sizeof(std::uint32_t), 256 * sizeof(std::uint32_t));
    histogram[names[c]] = counts;
  }
  out["histogram"] = histogram;
  out["clippedHighlights"] = select.real(7);
  out["clippedShadows"] = select.real(8);
  return out;
}

std::expected<std::vector<analysis::GroupCandidate>, std::string> group_candidates(sqlite3* db,
                                                                                    const std::string& folder_id) {
  // A time taken from the file's modification time says nothing of the
  // shutter: such a photo counts as one without a capture time.
  sql::Statement select(db,
                        "SELECT a.id, a.file_name, COALESCE(a.camera_body, ''),\n"
                        "       CASE WHEN a.capture_time_source = 'exif' THEN " + shifted_capture_seconds_sql("a") + " END,\n"
                        "       e.exposure_compensation, p.difference_hash\n"
                        "  FROM photo_assets a\n"
                        "  LEFT JOIN exif_metadata e ON e.asset_id = a.id\n"
                        "  LEFT JOIN photo_analysis p ON p.asset_id = a.id AND p.error IS NULL\n"
                        " WHERE a.folder_id = ?1");
  if (!select.ok()) return std::unexpected(select.error());
  select.bind(1, std::string_view(folder_id));
  std::vector<analysis::GroupCandidate> list;
  auto read = sql::for_each_row(select, [&](const sql::Statement& row) {
    analysis::GroupCandidate c;
    c.asset_id = row.text(0);
    const std::string name = row.text(1);
    c.stem = name.substr(0, name.rfind('.'));
    c.body = row.text(2);
    if (!row.is_null(3)) c.capture_seconds = row.real(3);
    if (auto bias = row.optional_text(4)) c.exposure_bias = number_in(*bias);
    if (auto hash = row.optional_int64(5)) c.hash = static_cast<std::uint64_t>(*hash);
    list.push_back(std::move(c));
  });
  if (!read) return std::unexpected(read.error());
  analysis::sort_for_grouping(list);
  return list;
}

double stored_burst_gap(sqlite3* db) {
  sql::Statement select(db, "SELECT burst_gap_seconds FROM app_preferences WHERE id = 1");
  auto row = select.step();
  if (!row || !*row || select.is_null(0)) return kDefaultBurstGapSeconds;
  return select.real(0);
}

std::expected<Json, std::string> folder_groups_json(sqlite3* db, const std::string& folder_id,
                                                    const analysis::GroupingRule& rule) {
  auto candidates = group_candidates(db, folder_id);
  if (!candidates) return std::unexpected(candidates.error());
  const std::vector<analysis::PhotoGroup> groups = analysis::group_photos(*candidates, rule);

  std::map<std::string, float> best;
  {
    sql::Statement select(db,
                          "SELECT p.asset_id, p.sharpness_best FROM photo_analysis p JOIN photo_assets a ON a.id = p.asset_id\n"
                          " WHERE a.folder_id = ?1 AND p.error IS NULL");
    if (!select.ok()) return std::unexpected(select.error());
    select.bind(1, std::string_view(folder_id));
    auto read = sql::for_each_row(select, [&](const sql::Statement& row) {
      best[row.text(0)] = static_cast<float>(row.real(1));
    });
    if (!read) return std::unexpected(read.error());
  }
  Json out = Json::array();
  for (const analysis::PhotoGroup& g : groups) {
    std::vector<float> values;
    for (const std::string& id : g.asset_ids) values.push_back(best.contains(id) ? best[id] : 0.0f);
    const std::vector<int> scores = analysis::relative_scores(values);
    Json by_id = Json::object();
    Json sharpest = nullptr;
    for (std::size_t i = 0; i < g.asset_ids.size(); ++i) {
      by_id[g.asset_ids[i]] = scores[i];
      if (scores[i] == 100 && sharpest.is_null()) sharpest = g.asset_ids[i];
    }
    out.push_back({{"kind", g.kind == analysis::GroupKind::burst ? "burst" : "bracket"},
                   {"assetIds", g.asset_ids},
                   {"frames", g.frames},
                   {"sharpestId", sharpest},
                   {"scores", by_id}});
  }
  return out;
}

}  // namespace loupewise::preview
