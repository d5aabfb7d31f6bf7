#include "ingest/ingest_options.h"

#include "ingest/name_template.h"

namespace loupewise::ingest {
namespace {

namespace fs = std::filesystem;

std::expected<std::string, std::string> text(const Json& json, const char* key, std::string fallback) {
  if (!json.contains(key) || json[key].is_null()) return fallback;
  if (!json[key].is_string()) return std::unexpected(std::string("Invalid ingest options: ") + key + " must be a text");
  return json[key].get<std::string>();
}

std::expected<fs::path, std::string> absolute_path(const Json& value, const std::string& key) {
  if (!value.is_string() || value.get<std::string>().empty())
    return std::unexpected("Invalid ingest options: " + key + " must be a path");
  std::string text = value.get<std::string>();
  if (text.find('\0') != std::string::npos || !fs::path(text).is_absolute())
    return std::unexpected("Invalid ingest options: " + key + " must be an absolute path");
  return fs::path(text).lexically_normal();
}

std::expected<bool, std::string> flag(const Json& json, const char* key, bool fallback) {
  if (!json.contains(key) || json[key].is_null()) return fallback;
  if (!json[key].is_boolean()) return std::unexpected(std::string("Invalid ingest options: ") + key + " must be true or false");
  return json[key].get<bool>();
}

std::expected<std::int64_t, std::string> number(const Json& json, const char* key, std::int64_t fallback,
                                                std::int64_t low, std::int64_t high) {
  if (!json.contains(key) || json[key].is_null()) return fallback;
  if (!json[key].is_number_integer() || json[key].get<std::int64_t>() < low || json[key].get<std::int64_t>() > high)
    return std::unexpected(std::string("Invalid ingest options: ") + key + " must be a whole number from " +
                           std::to_string(low) + " to " + std::to_string(high));
  return json[key].get<std::int64_t>();
}

std::string last_name(const fs::path& path) {
  fs::path clean = path.lexically_normal();
  if (!clean.has_filename()) clean = clean.parent_path();
  return clean.filename().string();
}

}  // namespace

std::expected<IngestOptions, std::string> options_from_json(const Json& json) {
  if (!json.is_object()) return std::unexpected("Invalid ingest options: expected an object");
  IngestOptions o;
  if (!json.contains("sources") || !json["sources"].is_array() || json["sources"].empty())
    return std::unexpected("Invalid ingest options: sources must list at least one card or folder");
  for (const Json& s : json["sources"]) {
    const Json& path_value = s.is_object() && s.contains("path") ? s["path"] : s;
    auto path = absolute_path(path_value, "sources[].path");
    if (!path) return std::unexpected(path.error());
    IngestSource source{*path, last_name(*path), path->string()};
    if (s.is_object()) {
      auto label = text(s, "label", source.label);
      auto volume = text(s, "volumeId", source.volume_id);
      if (!label) return std::unexpected(label.error());
      if (!volume) return std::unexpected(volume.error());
      source.label = *label;
      source.volume_id = volume->empty() ? source.volume_id : *volume;
    }
    o.sources.push_back(std::move(source));
  }
  auto destination = absolute_path(json.contains("destination") ? json["destination"] : Json(), "destination");
  if (!destination) return std::unexpected(destination.error());
  o.destination = *destination;
  if (json.contains("backup") && !json["backup"].is_null()) {
    auto backup = absolute_path(json["backup"], "backup");
    if (!backup) return std::unexpected(backup.error());
    o.backup = *backup;
  }
  auto folder = text(json, "folderTemplate", o.folder_template);
  if (!folder) return std::unexpected(folder.error());
  auto backup_folder = text(json, "backupFolderTemplate", *folder);
  auto file = text(json, "fileTemplate", o.file_template);
  auto job = text(json, "jobName", "");
  for (auto* t : {&backup_folder, &file, &job})
    if (!*t) return std::unexpected(t->error());
  auto start = number(json, "sequenceStart", 1, 0, 999999999);
  auto width = number(json, "sequenceWidth", 4, 1, 9);
  if (!start) return std::unexpected(start.error());
  if (!width) return std::unexpected(width.error());
  auto skip = flag(json, "skipIngested", true);
  auto videos = flag(json, "includeVideos", false);
  if (!skip) return std::unexpected(skip.error());
  if (!videos) return std::unexpected(videos.error());
  o.folder_template = *folder;
  o.backup_folder_template = *backup_folder;
  o.file_template = *file;
  o.job = *job;
  o.sequence_start = static_cast<std::uint64_t>(*start);
  o.sequence_width = static_cast<int>(*width);
  o.skip_ingested = *skip;
  o.include_videos = *videos;
  if (auto ok = check_template(o.folder_template, false); !ok) return std::unexpected(ok.error());
  if (auto ok = check_template(o.backup_folder_template, false); !ok)
    return std::unexpected(ok.error() + " (backup)");
  if (auto ok = check_template(o.file_template, true); !ok) return std::unexpected(ok.error());
  return o;
}

}  // namespace loupewise::ingest
