#pragma once
// Which photos of a folder go online, under which names: the keeps (all
// photos when no keep can be uploaded) that have a JPEG to upload from, a
// RAW+JPEG pair of one stem as one photo named after the RAW, and every
// name unique within the project.
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "app/records.h"

namespace loupewise {
class DbState;
}

namespace loupewise::proofing {

// One photo as it goes online.
struct OnlinePhoto {
  std::string asset_id;     // the lead file: the RAW of a pair
  std::string file_name;    // the name online, ending in ".jpg"
  std::string source_path;  // the JPEG its proof is made from
  std::string shown_name;   // the lead file's own name, for progress
};

// The JPEG an asset's proof is made from: its cached preview when the file
// is there, else its cached thumbnail, else its own file when it is a JPEG.
std::optional<std::string> upload_source(const PhotoAsset& asset);

// The photos of `assets` (one folder, in list order) as they go online: a
// RAW+JPEG pair (`paired_asset_id`, both listed) once, led by its RAW.
std::vector<OnlinePhoto> online_photos(const std::vector<PhotoAsset>& assets);

// The folder's photos as they go online: its keeps, else all its photos.
// An error text when the catalogue cannot be read.
std::expected<std::vector<OnlinePhoto>, std::string> folder_online_photos(DbState& db, const std::string& folder_id);

}  // namespace loupewise::proofing
