#pragma once
// A folder laid out like a memory card (DCIM/100CANON, DCIM/101CANON, …)
// holds no photos itself: find_photo_subfolders names the folders below it
// that do, so that each can join the library as a folder of its own.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "bridge/dispatcher.h"

namespace loupewise {

// How deep below the chosen folder photos are looked for: DCIM/100CANON is
// two levels down, a card's own root three.
inline constexpr int kPhotoSubfolderDepth = 3;

// A folder below the root with photos directly in it.
struct PhotoSubfolder {
  std::string path;  // catalogue path text
  std::int64_t photo_count = 0;
};

// A folder below the root that could not be looked into, and why.
struct UnreadableSubfolder {
  std::string path;
  std::string error;
};

struct SubfolderSearch {
  std::int64_t root_photo_count = 0;  // photos directly in the root
  std::vector<PhotoSubfolder> folders;  // in path order
  std::vector<UnreadableSubfolder> unreadable;  // in path order
};

// Looks for photos (files whose extension is of a supported kind; none is
// opened) in the folders below `root`, down to `max_depth` levels. Hidden
// folders (a leading dot) and symbolic links are not entered. A folder
// below the root that cannot be listed, or whose name is not valid UTF-8, is
// reported as unreadable and the search goes on. Fails with "Not a
// directory: {root}" or "Cannot read folder {root}: {reason}" when the root
// itself cannot be looked into.
std::expected<SubfolderSearch, std::string> find_photo_subfolders(const std::filesystem::path& root,
                                                                  int max_depth = kPhotoSubfolderDepth);

// Binds find_photo_subfolders: argument `path`, answer
// {"rootPhotoCount", "folders": [{"path", "displayName", "photoCount"}],
//  "unreadable": [{"path", "error"}]}.
void bind_photo_subfolder_commands(Dispatcher& dispatcher);

}  // namespace loupewise
