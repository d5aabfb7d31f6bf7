#pragma once
// What the photographer asked of one ingest, as the plan and the start
// commands receive it.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/json.h"

namespace loupewise::ingest {

struct IngestSource {
  std::filesystem::path path;  // the card's mount point or any folder
  std::string label;           // the card label; the folder's name when not given
  std::string volume_id;       // what the skip record files it under; the path when not given
};

inline constexpr std::string_view kDefaultFolderTemplate = "{YYYY}/{YYYY-MM-DD} {job}";
inline constexpr std::string_view kDefaultFileTemplate = "{name}";

struct IngestOptions {
  std::vector<IngestSource> sources;
  std::filesystem::path destination;
  std::string folder_template{kDefaultFolderTemplate};
  std::optional<std::filesystem::path> backup;
  std::string backup_folder_template{kDefaultFolderTemplate};
  std::string file_template{kDefaultFileTemplate};
  std::string job;
  std::uint64_t sequence_start = 1;
  int sequence_width = 4;
  bool skip_ingested = true;
  bool include_videos = false;
};

// Reads the options object: `sources` ([{path, label?, volumeId?}], at least
// one), `destination`, and optional `folderTemplate`, `backup`,
// `backupFolderTemplate` (the folder template when absent), `fileTemplate`,
// `jobName`, `sequenceStart` (0 or more), `sequenceWidth` (1 to 9),
// `skipIngested` (true), `includeVideos` (false). Paths must be absolute;
// the templates must pass check_template. The message names the key.
std::expected<IngestOptions, std::string> options_from_json(const Json& json);

}  // namespace loupewise::ingest
