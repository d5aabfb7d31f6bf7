#include "workflows/selection_sources.h"

#include <array>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <unordered_map>

#include "app/logging.h"
#include "app/paths.h"
#include "catalog/db_state.h"
#include "workflows/copy_into.h"
#include "workflows/stem_key.h"
#include "workflows/target_dir.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "loupewise_lib::commands::export_selection_sources";

// A library asset sharing the stem key of some requested name.
struct Candidate {
  std::string folder_id;
  std::string path;
  std::string file_name;
  std::string media_type;
  int rank = 1;
  std::int64_t size = 0;
};

// Something is at the path right now (following links; errors count as no).
bool exists_now(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// Index from stem key to the assets having it, in catalogue row order. Only
// the keys of the requested names are kept: no other entry could be looked up.
using CandidateIndex = std::unordered_map<std::string, std::vector<Candidate>>;

std::expected<void, std::string> read_candidates(sqlite3* db, CandidateIndex& index) {
  sql::Statement query(db,
                       "SELECT folder_id, absolute_path, file_name, media_type, extension, file_size\n"
                       "FROM photo_assets");
  if (!query.ok()) return std::unexpected("Query error: " + query.error());
  auto read_all = sql::for_each_row(query, [&](const sql::Statement& row) {
    std::string file_name = row.text(2);
    auto entry = index.find(selection_stem_key(file_name));
    if (entry == index.end()) return;
    std::string media_type = row.text(3);
    int rank = media_preference_rank(media_type, row.text(4));
    entry->second.push_back(
        {row.text(0), row.text(1), std::move(file_name), std::move(media_type), rank, row.int64(5)});
  });
  if (!read_all) return std::unexpected("Query error: " + read_all.error());
  return {};
}

// The candidate with the largest (exists, same folder, rank, size); on equal
// keys the later one.
const Candidate& choose(const std::vector<Candidate>& candidates, const std::optional<std::string>& folder_id) {
  auto key = [&](const Candidate& c) {
    bool same_folder = folder_id && !folder_id->empty() && *folder_id == c.folder_id;
    return std::tuple(exists_now(c.path), same_folder, c.rank, c.size);
  };
  const Candidate* best = &candidates.front();
  auto best_key = key(*best);
  for (std::size_t i = 1; i < candidates.size(); ++i) {
    auto k = key(candidates[i]);
    if (k >= best_key) {
      best = &candidates[i];
      best_key = k;
    }
  }
  return *best;
}

// The name a source is copied under: its last component, or "file_{index}"
// for a path without one.
std::string destination_name(const std::string& source, std::size_t index) {
  auto name = last_component(source);
  return name ? lossy_utf8(*name) : "file_" + std::to_string(index);
}

Json counts_payload(const ExportSelectionResult& result, std::size_t total) {
  return Json{{"folder_id", "selection"},
              {"copied", result.copied},
              {"skipped", result.skipped},
              {"already_there", result.already_there},
              {"renamed", result.renamed},
              {"total", total},
              {"failed_count", result.failures.count}};
}

}  // namespace

int media_preference_rank(std::string_view media_type, std::string_view extension) {
  static constexpr std::array<std::string_view, 12> kRawExtensions{"cr2", "cr3", "nef", "arw", "dng", "raf",
                                                                   "orf", "rw2", "pef", "srw", "x3f", "raw"};
  std::string ext = unicode_lower(extension);
  if (media_type == "raw" || std::ranges::find(kRawExtensions, ext) != kRawExtensions.end()) return 3;
  if (media_type == "jpeg" || ext == "jpg" || ext == "jpeg") return 2;
  return 1;
}

Json to_json(const SelectionMatchRow& row) {
  Json out{{"requestedFileName", row.requested_file_name}, {"stem", row.stem}, {"found", row.source.has_value()}};
  if (row.source) {
    out["matchedPath"] = row.source->path;
    out["matchedFileName"] = row.source->file_name;
    out["mediaType"] = row.source->media_type;
    out["sizeBytes"] = static_cast<double>(row.source->size_bytes);
  } else {
    for (const char* key : {"matchedPath", "matchedFileName", "mediaType", "sizeBytes"}) out[key] = nullptr;
  }
  return out;
}

Json to_json(const ExportSelectionResult& result) {
  return Json{{"copied", result.copied},
              {"skipped", result.skipped},
              {"alreadyThere", result.already_there},
              {"missing", result.missing},
              {"renamed", result.renamed},
              {"failed", result.failures.count},
              {"firstError", result.failures.count > 0 ? Json(result.failures.first_error) : Json(nullptr)},
              {"targetDir", result.target_dir}};
}

std::expected<std::vector<SelectionMatchRow>, std::string> match_selection_sources(
    DbState& db, const std::optional<std::string>& folder_id, const std::vector<std::string>& file_names) {
  std::vector<SelectionMatchRow> rows;
  rows.reserve(file_names.size());
  CandidateIndex index;
  index.reserve(file_names.size());
  for (const auto& name : file_names) {
    rows.push_back({name, selection_stem_key(name), std::nullopt});
    index.try_emplace(rows.back().stem);
  }

  {
    // One read on a connection beside the writer; the files are looked at
    // after.
    auto reader = db.read();
    if (!reader) return std::unexpected("DB lock error: " + reader.error());
    if (auto read = read_candidates(reader->get(), index); !read) return std::unexpected(read.error());
  }
  for (auto& row : rows) {
    const auto& candidates = index.at(row.stem);
    if (candidates.empty()) continue;
    const Candidate& chosen = choose(candidates, folder_id);
    // Looked up again: the winner may be a candidate whose file is gone too.
    if (exists_now(chosen.path)) row.source = MatchedSource{chosen.path, chosen.file_name, chosen.media_type, chosen.size};
  }
  return rows;
}

std::expected<ExportSelectionResult, std::string> export_selection_sources(
    Host& host, const std::vector<std::string>& source_paths, const std::string& target_dir) {
  ExportSelectionResult result{.failures = {}, .target_dir = target_dir};
  if (auto made = ensure_target_dir(target_dir); !made) return std::unexpected(made.error());
  // Picks whose originals are all gone are on a card that is not mounted:
  // no export at all, not an export of nothing.
  if (!source_paths.empty() && std::ranges::none_of(source_paths, exists_now))
    return std::unexpected("None of the " + std::to_string(source_paths.size()) +
                           " files were found: is the card or drive connected?");
  const fs::path target(target_dir);
  const std::size_t total = source_paths.size();
  std::vector<std::optional<CopyRequest>> requests;
  for (std::size_t i = 0; i < total; ++i)
    requests.push_back(exists_now(source_paths[i])
                           ? std::optional(CopyRequest{source_paths[i], destination_name(source_paths[i], i)})
                           : std::nullopt);
  copy_all_with_sidecars(requests, target, [&](std::size_t i, const CopyResult* copy) {
    if (!copy) {
      ++result.missing;
      return;
    }
    if (*copy && (*copy)->already_there) {
      ++result.skipped;
      ++result.already_there;
      return;
    }
    if (!*copy) {
      log::warn(kTarget, "Failed to copy " + source_paths[i] + ": " + copy->error());
      result.failures.add(requests[i]->name, copy->error());
    } else {
      ++result.copied;
      if ((*copy)->renamed) ++result.renamed;
    }
    const std::size_t position = i + 1;
    if (position % 10 == 0 || position == total) host.emit("export://progress", counts_payload(result, total));
  });
  Json completed{{"folder_id", "selection"},
                 {"copied", result.copied},
                 {"skipped", result.skipped},
                 {"already_there", result.already_there},
                 {"missing", result.missing},
                 {"renamed", result.renamed},
                 {"total", total},
                 {"target_dir", target_dir}};
  add_failures(completed, result.failures);
  host.emit("export://completed", completed);
  return result;
}

}  // namespace loupewise
