#include "web/proof_source.h"

#include "catalog/db_state.h"
#include "library/rows.h"
#include "proofing/online_photos.h"

namespace loupewise::shell {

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
    if (auto source = proofing::upload_source(*asset)) return *source;
    return std::unexpected("The photo " + asset->file_name + " has no JPEG preview yet");
  };
}

}  // namespace loupewise::shell
