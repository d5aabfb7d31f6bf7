#pragma once
// Publishing a folder: create or update its project, upload the proof of
// each of its online photos with its asset id, then give the project a new
// access code. Progress goes out as `proofing://upload-progress` events.
#include <string>
#include <vector>

#include "proofing/projects.h"

namespace loupewise {
class DbState;
}

namespace loupewise::proofing {

// The failure of a folder with nothing to upload.
inline constexpr char kNoPreviews[] = "NO_PREVIEWS";

struct UploadRequest {
  std::string folder_id;
  std::string project_name;  // empty: the existing project's, else the folder id
  std::int64_t selection_limit = 1;
};

struct UploadResult {
  AccessCode code;
  std::vector<std::string> uploaded_names;  // the names online of the photos sent
  int already_online = 0;  // photos the project already held
  int skipped = 0;         // photos whose proof could not be made
};

Json to_json(const UploadResult& result);

// Uploads the folder's online photos that the project does not hold yet (by
// asset id, or by name for photos it holds without one) one at a time, in
// order, each as its proof within the byte limit. A photo whose proof
// cannot be made is left out; any failure of the service ends the upload
// with its text. Fails with "NO_PREVIEWS" when nothing was uploaded. After each photo an event
// {folder_id, processed, total, current_file} is emitted.
Result<UploadResult> upload_folder(ServiceClient& client, Host& host, DbState& db, const UploadRequest& request);

}  // namespace loupewise::proofing
