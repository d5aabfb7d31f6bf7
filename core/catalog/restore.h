#pragma once
// What lies at the catalogue's path before it is opened, the copies in the
// backups folder, and putting the newest copy back in place of a catalogue
// that cannot be read.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace loupewise {

enum class CatalogueFile {
  Missing,       // nothing there: the first start creates it
  Empty,         // zero bytes
  NotADatabase,  // does not begin with the SQLite header
  Database,
};

// Tells what the file at `path` is from its first bytes; the error names the
// path and the system's reason when it cannot be read.
std::expected<CatalogueFile, std::string> inspect_catalogue_file(const std::filesystem::path& path);

// The most recent copy in the `backups` folder that can stand in for the
// catalogue: among the files named "loupewise-…-{seconds}.db" that hold an
// SQLite database which opens and migrates cleanly (migrates_cleanly), the
// one with the largest seconds (the later modified one on a tie). None when
// there is no such file or no folder.
std::optional<std::filesystem::path> newest_backup(const std::filesystem::path& backups);

// Puts a copy of `backup` in place of the catalogue of `app_data_dir`. The
// file that was there, with its -wal and -shm companions, is moved aside
// (never deleted) to "loupewise-unreadable-{seconds}.db" in the data folder;
// the copy is written under a temporary name and renamed into place. Returns
// where the old file went, none when there was none. On failure the
// catalogue's files are where they were.
std::expected<std::optional<std::filesystem::path>, std::string> restore_backup(const std::filesystem::path& app_data_dir,
                                                                                const std::filesystem::path& backup);

}  // namespace loupewise
