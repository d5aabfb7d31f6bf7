#pragma once
// The folder scan's walk: the supported files lying directly in one folder.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "app/records.h"

namespace loupewise {

// One file the walk accepted.
struct WalkedFile {
  std::string_view name;  // the entry's name as the system gives it; valid during the call only
  MediaType media_type = MediaType::Other;
  std::uint64_t size = 0;
  std::int64_t modified_seconds = 0;  // last-write time, Unix seconds
};

enum class WalkEnd { Completed, Stopped };

// Lists the entries of `root` in the order the system yields them:
// sub-folders are not entered, symbolic links are not followed, only
// regular files count. Each is classified by its name (JPEG and PNG files
// must also start with their signature; RAW files are not opened), and
// `accept` gets the accepted ones with their size and last-write time.
// Before each entry, the folder itself first, `keep_going` is asked; a
// false answer stops the walk. Entries that cannot be read and files that
// vanish meanwhile are skipped silently. A folder that cannot be opened or
// listed (permission denied, gone, not a folder) fails the walk with the
// system's reason; files accepted before a listing error stay accepted.
// `unsupported`, when given, is called once for each regular file left out
// because its extension is of no supported kind.
std::expected<WalkEnd, std::string> walk_folder(const std::filesystem::path& root,
                                                const std::function<bool()>& keep_going,
                                                const std::function<void(const WalkedFile&)>& accept,
                                                const std::function<void()>& unsupported = {});

}  // namespace loupewise
