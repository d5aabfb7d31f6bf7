#include "web/proof_source.h"

#include <filesystem>

#include "catalog/db_state.h"
#include "library/rows.h"

namespace loupewise::shell {
namespace {

bool is_file(const std::optional<std::string>& path) {
  std::error_code error;
  return path && !path->empty() && std::filesystem::is_regular_file(*path, error);
}

}  // namespace

ProofSourceLookup catalogue_proof_sources(std::shared_ptr<DbState> db) {
  return [db = std::move(db)](const std::string& asset_id) -> std::expected<std::string, std::string> {
    auto asset = [&] {
      auto guard = db->lock();
      return find_photo_asset(guard.get(), asset_id);
    }();
    if (!asset) {
      if (asset.error() == kNoRowsMessage) return std::unexpected("No photo in the library has the id " + asset_id);
      return std::unexpected("The photo cannot be looked up: " + asset.error());
    }
    if (is_file(asset->preview_cache_path)) return *asset->preview_cache_path;
    if (is_file(asset->thumbnail_cache_path)) return *asset->thumbnail_cache_path;
    if (asset->media_type == MediaType::Jpeg) return asset->absolute_path;
    return std::unexpected("The photo " + asset->file_name + " has no JPEG preview yet");
  };
}

}  // namespace loupewise::shell
