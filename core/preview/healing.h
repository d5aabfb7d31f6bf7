#pragma once
// Healing: ready assets whose cache files have gone go back to pending.
#include <expected>
#include <string>

namespace loupewise {
class DbState;
}

namespace loupewise::preview {

// Sends the folder's ready assets whose cache files have gone back to
// pending; returns how many. Takes the catalogue lock itself.
std::expected<int, std::string> heal_missing_previews(DbState& db, const std::string& folder_id);

}  // namespace loupewise::preview
