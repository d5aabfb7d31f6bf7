#include "service/photos.h"

#include <cctype>

#include "app/ids.h"
#include "app/logging.h"
#include "service/text.h"
#include "service/thumbnail.h"

namespace loupewise::proofing {
namespace {

constexpr std::string_view kLog = "loupewise_proofing::photos";

// The name as stored (NFC), when it is a readable file name and not a path.
Result<std::string> checked_file_name(const std::string& given) {
  if (given.empty()) return fail(Fault::bad_request, "originalFileName must not be empty");
  auto name = readable_name(given, "originalFileName");
  if (!name) return fail(Fault::bad_request, name.error());
  if (name->size() > 255) return fail(Fault::bad_request, "originalFileName is longer than 255 bytes");
  if (name->find('/') != std::string::npos || name->find('\\') != std::string::npos || *name == "." || *name == "..")
    return fail(Fault::bad_request, "originalFileName must be a file name, not a path");
  return std::move(*name);
}

// A failure for lack of space: logged, and answered as it is.
std::unexpected<Failure> no_space(const std::string& detail) {
  log::error(kLog, "An upload failed for lack of space in the data folder: " + detail);
  return fail(Fault::no_space, "Insufficient storage");
}

}  // namespace

bool valid_asset_id(const std::string& asset_id) {
  if (asset_id.empty() || asset_id.size() > kLongestAssetId) return false;
  for (unsigned char c : asset_id)
    if (!std::isalnum(c) && c != '-') return false;
  return true;
}

std::string media_path(const PhotoRecord& photo, const std::string& query) {
  return "/media/" + photo.blob_key + ".jpg" + query;
}

std::string thumbnail_path(const PhotoRecord& photo, const std::string& query) {
  return photo.thumbnail_key ? "/media/" + *photo.thumbnail_key + ".jpg" + query : media_path(photo, query);
}

Result<UploadedPhoto> upload_photo(Service& service, const Caller& caller, const std::string& project_id,
                                   std::string_view bytes, const std::string& original_file_name,
                                   const std::optional<std::string>& asset_id) {
  auto project = owned_project(service, caller, project_id);
  if (!project) return std::unexpected(project.error());
  auto file_name = checked_file_name(original_file_name);
  if (!file_name) return std::unexpected(file_name.error());
  if (asset_id && !valid_asset_id(*asset_id))
    return fail(Fault::bad_request, "assetId must be 1 to 64 letters, digits or hyphens");
  if (bytes.empty()) return fail(Fault::bad_request, "The file is empty");
  if (bytes.size() > service.settings.max_photo_bytes)
    return fail(Fault::too_large,
                "The photo is larger than " + std::to_string(service.settings.max_photo_bytes) + " bytes");
  auto checked = check_photo(bytes);
  if (!checked) return fail(Fault::unsupported, checked.error());

  PhotoRecord photo;
  photo.id = new_uuid_v4();
  photo.project_id = project->id;
  photo.original_file_name = std::move(*file_name);
  photo.blob_key = random_hex(16);
  photo.etag = content_tag(bytes);
  photo.byte_size = static_cast<std::int64_t>(bytes.size());
  photo.width = checked->size.width;
  photo.height = checked->size.height;
  photo.created_at = service.now();
  photo.asset_id = asset_id;

  const auto& thumbnail = checked->grid_copy;
  if (thumbnail) photo.thumbnail_key = random_hex(16);

  // The bytes are durable before a row names them.
  auto remove_new_files = [&] {
    (void)service.blobs.remove(photo.blob_key);
    if (photo.thumbnail_key) (void)service.blobs.remove(*photo.thumbnail_key);
  };
  auto put = service.blobs.put(photo.blob_key, bytes);
  if (put && photo.thumbnail_key) {
    put = service.blobs.put(*photo.thumbnail_key, *thumbnail);
    if (!put) remove_new_files();
  }
  if (!put) return put.error().no_space ? no_space(put.error().text) : storage_failure(put.error().text);
  auto written = service.records.write_photo(photo, service.settings.max_photos_per_project);
  if (!written || written->outcome == PhotoWrite::project_full || written->outcome == PhotoWrite::storage_full) {
    remove_new_files();
    if (!written) return storage_failure(written.error());
    if (written->outcome == PhotoWrite::storage_full) return no_space("the database is full");
    return fail(Fault::conflict, "The project already holds " +
                                     std::to_string(service.settings.max_photos_per_project) + " photos");
  }
  for (const auto& old : {written->old_blob_key, written->old_thumbnail_key})
    if (old)
      if (auto removed = service.blobs.remove(*old); !removed)
        log::warn(kLog, "The replaced photo file stays: " + removed.error());
  return UploadedPhoto{std::move(written->photo), written->outcome == PhotoWrite::replaced};
}

Result<Media> photo_media(Service& service, const PhotoRecord& photo, const std::string& blob_key) {
  auto bytes = service.blobs.get(blob_key);
  if (!bytes) return storage_failure(bytes.error());
  // The grid copy is made from the photo's bytes, so its tag follows theirs.
  bool grid_copy = photo.blob_key != blob_key;
  return Media{std::move(*bytes), grid_copy ? photo.etag + "-grid" : photo.etag};
}

}  // namespace loupewise::proofing
