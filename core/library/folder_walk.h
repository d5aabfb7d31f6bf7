#pragma once
// The folder scan's walk: the supported files lying directly in one folder.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/records.h"

namespace loupewise {

// One entry of a supported kind by its name. The views are valid during the
// call only.
struct WalkedFile {
  std::string_view name;  // the entry's name as the system gives it
  MediaType media_type = MediaType::Other;
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;  // last-write time, Unix seconds
  // Why the file cannot be read ("Cannot open the file: Permission
  // denied", "The file is empty (0 bytes)", …); empty when it can.
  std::string_view problem;
  // False for an entry that holds no photo (not a regular file, or a JPEG
  // or PNG name over other content): it can mark a stored row unreadable
  // but never gets a row of its own.
  bool photo = true;
};

enum class WalkEnd { Completed, Stopped };

// The one file at `path` as the walk would accept it, its texts owned.
struct LookedAtFile {
  MediaType media_type = MediaType::Other;
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;
  std::string problem;     // empty when it can be read
  bool photo = true;       // as WalkedFile::photo
  bool supported = true;   // false: its name is of no supported kind
};

// Looks at the one file at `path` as the walk would: nothing when it is not
// there; otherwise its kind, size, time and problem.
std::optional<LookedAtFile> look_at_file(const std::filesystem::path& path);

// Looks at the one file at `path` as the walk would: nothing when it is not
// there; otherwise why it cannot be read (the walk's problem texts; "Not a
// regular file" also for a link or folder in its place), empty when it can.
std::optional<std::string> check_file(const std::filesystem::path& path);

// Lists the entries of `root` in the order the system yields them:
// sub-folders are not entered, symbolic links are not followed. Each entry
// is classified by its name, and `accept` gets those of a supported kind
// with their size and last-write time: a regular file that can be read
// (JPEG and PNG files start with their signature; RAW files are not opened)
// with no problem; one that cannot be opened or read, is empty, or ends
// before its signature, with the problem; an entry that is not a regular
// file or a JPEG or PNG name over other content as no photo. Files that
// vanish meanwhile are skipped. Before each entry, the folder itself first,
// `keep_going` is asked; a false answer stops the walk. A folder that
// cannot be opened or listed (permission denied, gone, not a folder) fails
// the walk with the system's reason; files accepted before a listing error
// stay accepted.
// `unsupported`, when given, is called once for each regular file left out
// because its extension is of no supported kind.
std::expected<WalkEnd, std::string> walk_folder(const std::filesystem::path& root,
                                                const std::function<bool()>& keep_going,
                                                const std::function<void(const WalkedFile&)>& accept,
                                                const std::function<void()>& unsupported = {});

}  // namespace loupewise
