#include "proofing/online_photos.h"

#include <filesystem>
#include <map>
#include <set>

#include "catalog/db_state.h"
#include "library/rows.h"
#include "workflows/stem_key.h"

namespace loupewise::proofing {
namespace {

bool is_file(const std::optional<std::string>& path) {
  std::error_code error;
  return path && !path->empty() && std::filesystem::is_regular_file(*path, error);
}

std::string stem_of(const std::string& file_name) {
  const auto dot = file_name.rfind('.');
  std::string stem = dot == std::string::npos ? file_name : file_name.substr(0, dot);
  const auto first = stem.find_first_not_of(' ');
  const auto last = stem.find_last_not_of(' ');
  stem = first == std::string::npos ? "" : stem.substr(first, last - first + 1);
  return stem.empty() ? "photo" : stem;
}

// Names are compared as the service does not: case-insensitively, so that
// two names never differ only in case.
class NameBook {
 public:
  // `stem` + ".jpg", else with the extension, else with a number, whichever
  // is free first.
  std::string claim(const std::string& stem, const std::string& extension) {
    std::string name = stem + ".jpg";
    if (!taken(name)) return keep(name);
    const std::string with_extension = stem + "_" + extension;
    name = with_extension + ".jpg";
    for (int n = 2; taken(name); ++n) name = with_extension + "_" + std::to_string(n) + ".jpg";
    return keep(name);
  }

 private:
  bool taken(const std::string& name) const { return used_.contains(unicode_lower(name)); }
  std::string keep(const std::string& name) {
    used_.insert(unicode_lower(name));
    return name;
  }
  std::set<std::string> used_;
};

std::expected<std::vector<PhotoAsset>, std::string> folder_assets(DbState& db, const std::string& folder_id,
                                                                  bool keeps_only) {
  auto guard = db.lock();
  std::string sql(kAssetSelect);
  sql += "FROM photo_assets WHERE folder_id = ?1 ";
  if (keeps_only) sql += "AND rating_tag = 'keep' ";
  sql += "ORDER BY file_name, id";
  sql::Statement query(guard.get(), sql);
  if (!query.ok()) return std::unexpected("Query error: " + query.error());
  query.bind(1, as_text(folder_id));
  std::vector<PhotoAsset> assets;
  for (;;) {
    auto row = query.step();
    if (!row) return std::unexpected("Query error: " + row.error());
    if (!*row) return assets;
    auto asset = read_asset_row(query);
    if (!asset) return std::unexpected("Query error: " + asset.error());
    assets.push_back(std::move(*asset));
  }
}

}  // namespace

std::optional<std::string> upload_source(const PhotoAsset& asset) {
  if (is_file(asset.preview_cache_path)) return *asset.preview_cache_path;
  if (is_file(asset.thumbnail_cache_path)) return *asset.thumbnail_cache_path;
  if (asset.media_type == MediaType::Jpeg) return asset.absolute_path;
  return std::nullopt;
}

std::vector<OnlinePhoto> online_photos(const std::vector<PhotoAsset>& assets) {
  // A RAW+JPEG pair, as the catalogue pairs them, when both files are listed.
  std::map<std::string, const PhotoAsset*> by_id;
  for (const auto& asset : assets) by_id[asset.id] = &asset;
  auto partner_of = [&](const PhotoAsset& asset) -> const PhotoAsset* {
    if (!asset.paired_asset_id) return nullptr;
    auto it = by_id.find(*asset.paired_asset_id);
    return it == by_id.end() ? nullptr : it->second;
  };

  NameBook names;
  std::vector<OnlinePhoto> photos;
  for (const auto& asset : assets) {
    const PhotoAsset* partner = partner_of(asset);
    // A pair goes once, led by its RAW.
    if (partner && asset.media_type != MediaType::Raw) continue;
    auto source = upload_source(asset);
    if (!source && partner) source = upload_source(*partner);
    if (!source) continue;
    photos.push_back({asset.id, names.claim(stem_of(asset.file_name), asset.extension), *source, asset.file_name});
  }
  return photos;
}

std::expected<std::vector<OnlinePhoto>, std::string> folder_online_photos(DbState& db, const std::string& folder_id) {
  for (bool keeps_only : {true, false}) {
    auto assets = folder_assets(db, folder_id, keeps_only);
    if (!assets) return std::unexpected(assets.error());
    auto photos = online_photos(*assets);
    if (!photos.empty()) return photos;
  }
  return std::vector<OnlinePhoto>{};
}

}  // namespace loupewise::proofing
