#pragma once
// Export of a folder's keep photos (export_keep_photos) and the file-manager
// reveal (reveal_in_file_manager).
#include <filesystem>

#include "bridge/dispatcher.h"

namespace loupewise {

// Where an exported file goes when `destination` is taken by a file of
// another size: the same directory, "{stem}_copy.{extension}" (a name
// without extension keeps a trailing dot).
std::filesystem::path copy_destination(const std::filesystem::path& destination);

// Binds export_keep_photos and reveal_in_file_manager.
void bind_keep_export_commands(Dispatcher& dispatcher);

}  // namespace loupewise
