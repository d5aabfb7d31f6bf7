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

// Adds a photo to the caller's project, or replaces the bytes of the photo of
// the same original file name (its picks stay). Only a real JPEG within the
// size limits is accepted; on any failure nothing is stored.
Result<UploadedPhoto> upload_photo(Service& service, const Caller& caller, const std::string& project_id,
                                   std::string_view bytes, const std::string& original_file_name);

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
