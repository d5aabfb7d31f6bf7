#pragma once
// Temporary files the catalogue store leaves behind when the process is
// killed while it writes them.
#include <cstdint>
#include <filesystem>

namespace loupewise {

// Removes the unfinished copies in the backups folder of `app_data_dir`
// (names holding ".part-", with their journals) and unfinished restores in
// the data folder (".loupewise.db.restoring-…"). Call at start-up, before
// any copy can be in progress. Files that cannot be removed stay; returns how
// many were removed.
std::int64_t remove_temporary_catalogue_files(const std::filesystem::path& app_data_dir);

}  // namespace loupewise
