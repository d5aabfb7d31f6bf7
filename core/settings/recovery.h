#pragma once
// Emergency recovery files: small JSON documents the front end keeps outside
// the catalogue (the workspace document "culling-session", crash records),
// stored as NAME.json in the recovery directory beside the data folder.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>

#include "app/host.h"
#include "app/json.h"
#include "app/records.h"

namespace loupewise {

// The largest pretty text a document may have, in bytes.
inline constexpr std::uint32_t kMaxRecoveryBytes = 10485760;

// Documents not written for this many seconds are removed by the cleanup.
inline constexpr std::int64_t kRecoveryMaxAgeSeconds = 604800;

// app data directory / "recovery", created with its parents when missing.
// Errors are IoError values.
std::expected<std::filesystem::path, RecoveryError> recovery_dir(Host& host);

// Stores `data` as pretty JSON (two-space indentation) under `filename`.
// The document is written to NAME.tmp, flushed to disk and renamed over
// NAME.json, so a crash or a full disk leaves the earlier document whole.
// Saves run one at a time within the process.
std::expected<void, RecoveryError> save_emergency_data(Host& host, const std::string& filename, const Json& data);

// The document stored under `filename`; FileNotFound when there is none.
std::expected<Json, RecoveryError> load_emergency_data(Host& host, const std::string& filename);

// Removes the .json documents last written more than seven days ago and
// returns how many went. Other files, temporary ones included, stay; an
// entry that cannot be examined or removed is logged and skipped.
std::expected<std::int32_t, RecoveryError> cleanup_old_recovery_files(Host& host);

}  // namespace loupewise
