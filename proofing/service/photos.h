#pragma once
// Photos of a project: validated JPEG previews, stored whole before they are
// recorded, and served by an unguessable key to those who may see them.
#include <string>
#include <string_view>

#include "service/projects.h"

namespace loupewise::proofing {

struct UploadedPhoto {
  PhotoRecord photo;
  bool replaced = false;  // the project already held a photo of that name
};

// The longest desktop asset id a photo may carry.
inline constexpr std::size_t kLongestAssetId = 64;

// True for an asset id a photo may carry: 1 to kLongestAssetId ASCII
// letters, digits or hyphens (the desktop's ids are UUIDs).
bool valid_asset_id(const std::string& asset_id);

// Adds a photo to the caller's project, or replaces the bytes of the photo of
// the same original file name (its picks stay), with the desktop's id of the
// photo it shows when given. Only a real JPEG within the size limits is
// accepted; on any failure nothing is stored.
Result<UploadedPhoto> upload_photo(Service& service, const Caller& caller, const std::string& project_id,
                                   std::string_view bytes, const std::string& original_file_name,
                                   const std::optional<std::string>& asset_id = std::nullopt);

// The URL a photo's bytes are served at, with `query` (media_access.h) after the path.
std::string media_path(const PhotoRecord& photo, const std::string& query = "");

// The URL of the photo's grid-sized copy (its own bytes when it has none).
std::string thumbnail_path(const PhotoRecord& photo, const std::string& query = "");

struct Media {
  std::string bytes;
  std::string etag;
};

// The bytes and tag of `photo` stored under `blob_key`: the photo or its grid copy.
Result<Media> photo_media(Service& service, const PhotoRecord& photo, const std::string& blob_key);

}  // namespace loupewise::proofing
