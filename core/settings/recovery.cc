/*
 * Keeps JSON documents as files in a recovery folder, replacing each through a temporary file and
 * a rename, and deletes those past an age limit. Saving and loading check the name first, then get
 * the folder from recovery_dir, which creates it, so even a load or a cleanup can leave a new
 * folder behind. Saves share one mutex. Loads do not take it and rely on the rename, which shows
 * them either the earlier document or the new one. Errors that end a command are returned as
 * RecoveryError, while trouble with a single entry during cleanup is only logged.
 */
#include "settings/recovery.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <system_error>

#include "app/clock.h"
#include "app/file_io.h"
#include "app/logging.h"
#include "app/paths.h"
#include "app/validate.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "loupewise_lib::commands::recovery";

// The last member is a byte limit that only DataTooLarge fills; the other kinds leave it 0.
RecoveryError io_error(std::string message) {
  return RecoveryError{RecoveryError::Kind::IoError, std::move(message), 0};
}

std::string system_text(int error) { return std::error_code(error, std::generic_category()).message(); }

// The ValidationError of a name that fails validate_filename.
std::expected<void, RecoveryError> check_filename(const std::string& filename) {
  if (auto valid = validate_filename(filename); !valid)
    return std::unexpected(RecoveryError{RecoveryError::Kind::ValidationError, valid.error(), 0});
  return {};
}

// Saves of one name share one temporary file; running them one at a time
// keeps two writers from mixing their bytes in it.
std::mutex& save_mutex() {
  // A local static is initialised once, even if two threads arrive together. The one mutex serves
  // all names, so saves of different documents wait for each other too.
  static std::mutex mutex;
  return mutex;
}

// Removes one document last written before `cutoff` (Unix seconds); any
// failure is logged and leaves the entry alone. Symbolic links are judged
// and removed as links.
bool remove_if_older(const fs::path& path, std::int64_t cutoff) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    log::warn(kTarget, "Failed to get file metadata: " + system_text(errno));
    return false;
  }
  // A negative time would also compare as older than the cutoff, so without this check the file
  // would be deleted.
  if (info.st_mtime < 0) {
    log::warn(kTarget, "Failed to convert modification time: the time lies before 1970-01-01");
    return false;
  }
  // A file exactly at the cutoff stays. With now = 1000000 the cutoff is 1000000 - 604800 =
  // 395200: a time of 395200 is kept, 395199 is removed.
  if (static_cast<std::int64_t>(info.st_mtime) >= cutoff) return false;
  // unlink does not remove directories, so a folder with a .json name ends in the warning and is
  // not counted.
  if (::unlink(path.c_str()) != 0) {
    log::warn(kTarget, "Failed to remove old recovery file: " + system_text(errno));
    return false;
  }
  log::info(kTarget, "Removed old recovery file: " + path_to_text(path));
  return true;
}

}  // namespace

std::expected<fs::path, RecoveryError> recovery_dir(Host& host) {
  auto app_dir = host.app_data_dir();
  if (!app_dir) return std::unexpected(io_error("Failed to get app data directory: " + app_dir.error()));
  fs::path dir = *app_dir / "recovery";
  std::error_code ec;
  // A directory that already exists leaves ec clear; a plain file of that name sets it.
  fs::create_directories(dir, ec);
  if (ec) return std::unexpected(io_error("Failed to create recovery directory: " + ec.message()));
  return dir;
}

std::expected<void, RecoveryError> save_emergency_data(Host& host, const std::string& filename, const Json& data) {
  log::info(kTarget, "Saving emergency data to file: " + filename);
  if (auto valid = check_filename(filename); !valid) return std::unexpected(valid.error());

  std::string text;
  // dump throws on text it cannot encode, such as a string that is not valid UTF-8.
  try {
    text = data.dump(2);
  } catch (const Json::exception& e) {
    return std::unexpected(RecoveryError{RecoveryError::Kind::ParseError, e.what(), 0});
  }
  // The limit counts the indented text and is inclusive: 10485760 bytes pass, 10485761 do not.
  // Checking before recovery_dir means a refused document creates neither folder nor temporary
  // file.
  if (text.size() > kMaxRecoveryBytes)
    return std::unexpected(RecoveryError{RecoveryError::Kind::DataTooLarge, {}, kMaxRecoveryBytes});

  auto dir = recovery_dir(host);
  if (!dir) return std::unexpected(dir.error());
  const fs::path target = *dir / (filename + ".json");
  // Only the last extension is swapped, so "state.old" gives state.old.json and state.old.tmp.
  // Replacing the extension of the bare name would give state.tmp, the temporary file of "state".
  fs::path temp = target;
  temp.replace_extension("tmp");

  // Held until the function returns. If it ended after the write, another save of the same name
  // could overwrite or rename the temporary file before this one renames it.
  std::lock_guard lock(save_mutex());
  if (auto written = write_file_synced(temp, text); !written) {
    log::error(kTarget, "Failed to write emergency data file: " + written.error());
    ::unlink(temp.c_str());
    return std::unexpected(io_error(written.error()));
  }
  std::error_code ec;
  // Both names are in one folder, so this is a rename within one file system, which replaces an
  // existing document in a single step.
  fs::rename(temp, target, ec);
  if (ec) {
    log::error(kTarget, "Failed to finalize emergency data file: " + ec.message());
    if (::unlink(temp.c_str()) != 0)
      log::warn(kTarget, "Failed to remove temp file after rename failure: " + system_text(errno));
    return std::unexpected(io_error(ec.message()));
  }
  // The document is in place; a failed flush of the directory only weakens
  // the guarantee for a power cut in the next moments.
  if (auto synced = sync_directory(*dir); !synced)
    log::warn(kTarget, "Failed to sync recovery directory: " + synced.error());

  log::info(kTarget, "Successfully saved emergency data to " + path_to_text(target));
  return {};
}

std::expected<Json, RecoveryError> load_emergency_data(Host& host, const std::string& filename) {
  log::info(kTarget, "Loading emergency data from file: " + filename);
  if (auto valid = check_filename(filename); !valid) return std::unexpected(valid.error());
  auto dir = recovery_dir(host);
  if (!dir) return std::unexpected(dir.error());
  const fs::path path = *dir / (filename + ".json");

  std::error_code ec;
  // Only a missing file gets its own kind. Any other trouble with the path falls through to the
  // read, which reports it as an IoError.
  if (fs::status(path, ec).type() == fs::file_type::not_found) {
    log::info(kTarget, "Recovery file not found: " + path_to_text(path));
    return std::unexpected(RecoveryError{RecoveryError::Kind::FileNotFound, {}, 0});
  }
  auto text = read_file_text(path);
  if (!text) {
    log::error(kTarget, "Failed to read recovery file: " + text.error());
    return std::unexpected(io_error(text.error()));
  }
  auto value = parse_json_text(*text);
  if (!value) {
    log::error(kTarget, "Failed to parse recovery JSON: " + value.error());
    return std::unexpected(RecoveryError{RecoveryError::Kind::ParseError, value.error(), 0});
  }
  log::info(kTarget, "Successfully loaded emergency data");
  return std::move(*value);
}

std::expected<std::int32_t, RecoveryError> cleanup_old_recovery_files(Host& host) {
  log::info(kTarget, "Cleaning up old recovery files");
  auto dir = recovery_dir(host);
  if (!dir) return std::unexpected(dir.error());
  // Taken once, so every entry of this run is judged against the same moment.
  const std::int64_t cutoff = unix_seconds() - kRecoveryMaxAgeSeconds;

  std::error_code ec;
  fs::directory_iterator it(*dir, ec);
  if (ec) {
    log::error(kTarget, "Failed to read recovery directory: " + ec.message());
    return std::unexpected(io_error(ec.message()));
  }
  std::int32_t removed = 0;
  while (it != fs::directory_iterator()) {
    const fs::path path = it->path();
    // The comparison is case-sensitive and sees only the last extension: crash.report.json
    // qualifies, notes.json.bak and SHOUTING.JSON do not.
    if (path.extension() == ".json" && remove_if_older(path, cutoff)) ++removed;
    it.increment(ec);
    if (ec) {
      // The listing cannot go on past an entry it failed to read.
      log::warn(kTarget, "Failed to read directory entry: " + ec.message());
      // The files removed so far are still counted and returned as a success.
      break;
    }
  }
  log::info(kTarget, "Cleanup complete. Removed " + std::to_string(removed) + " old recovery files");
  return removed;
}

}  // namespace loupewise
