#pragma once
// The record of files already ingested, per card volume: a file is the same
// one again when its name, size and capture time match.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "catalog/sqlite.h"

namespace loupewise::ingest {

struct IngestedFile {
  std::string volume_id;
  std::string file_name;
  std::uint64_t size = 0;
  std::string capture_time;  // capture_time_text form
};

// Where the file went when it was recorded as ingested from its volume;
// nothing when it was not.
std::expected<std::optional<std::string>, std::string> ingested_to(sqlite3* db, const IngestedFile& file);

// Records a file as ingested, with where its copy went; a file recorded
// before is recorded again with the new destination.
std::expected<void, std::string> record_ingested(sqlite3* db, const IngestedFile& file, std::string_view destination);

}  // namespace loupewise::ingest
