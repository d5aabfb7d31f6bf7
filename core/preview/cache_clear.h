#pragma once
// Emptying the preview cache on the user's request.
#include <cstdint>
#include <expected>
#include <string>

#include "app/host.h"

namespace loupewise {
class DbState;
}

namespace loupewise::preview {

// Deletes the regular files of the three cache folders (failures skipped
// and not counted), sends every asset with a preview back to pending, emits
// "preview://cache-cleared", then starts processing for every folder (reset
// for the first only) with `engine`. Returns the number of files deleted. Errors: "App
// data dir error: …", "Failed to reset preview paths: …", "Query error: …".
class Engine;

std::expected<std::int64_t, std::string> clear_preview_cache(Host& host, DbState& db, Engine* engine);

// The bytes the regular files of the three cache folders take; files that
// cannot be looked at count 0. Errors: "App data dir error: …".
std::expected<std::int64_t, std::string> preview_cache_size(Host& host);

}  // namespace loupewise::preview
