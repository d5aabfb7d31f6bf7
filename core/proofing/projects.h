#pragma once
// The proofing service's desktop requests, one function each, with the
// fields the desktop reads from their answers.
#include <optional>
#include <string>
#include <vector>

#include "proofing/service_client.h"

namespace loupewise::proofing {

struct Project {
  std::string id;
  std::string slug;
  std::string name;
  std::optional<std::string> source_folder_id;
  std::int64_t selection_limit = 1;
  std::optional<std::string> access_code;  // the active one
  // After this time (ms since 1970) the gallery is closed to clients.
  std::optional<std::int64_t> expires_at;
  // Clients may download the proofs of the photos they picked.
  bool client_download = false;
};

// What the photographer sets on a gallery besides its name and limit.
struct GalleryOptions {
  std::optional<std::int64_t> expires_at;  // none: open for good
  bool client_download = false;
};

struct ProjectFields {
  std::string name;
  std::int64_t selection_limit = 1;
  std::string source_folder_path;
  std::string source_folder_id;
};

// One photo of a project (of its list or of the client's selection);
// `asset_id` is the id it was uploaded with (none for photos uploaded
// without one).
struct ProjectPhoto {
  std::string id;
  std::string file_name;
  std::string preview_url;  // made absolute against the base URL
  std::optional<std::string> asset_id;
  // The catalogued photo it stands for, found by the sync.
  std::optional<std::string> local_asset_id;
};

// A client's comment on a photo of the project (`person` none for a client
// who gave no name).
struct SelectionComment {
  std::string photo_id;
  std::optional<std::string> person;
  std::string text;
};

// One person's own list of picks, and those marked "not sure".
struct SelectionPerson {
  std::optional<std::string> name;
  std::vector<std::string> photo_ids;
  std::vector<std::string> unsure_ids;
};

struct Selection {
  std::string project_id;
  std::string project_name;
  std::string status;
  std::int64_t selection_limit = 1;
  bool submitted = false;
  std::optional<std::int64_t> submitted_at;
  std::vector<ProjectPhoto> photos;  // the union of everyone's picks
  std::vector<SelectionComment> comments;
  std::vector<SelectionPerson> people;
};

struct AccessCode {
  std::string code;
  std::string slug;
  std::string project_id;
};

// One photo to upload: its JPEG bytes, its name within the project and the
// catalogue id of the photo it shows.
struct PhotoUpload {
  std::string jpeg;
  std::string file_name;
  std::string asset_id;
};

Json to_json(const Project& project);
Json to_json(const Selection& selection);
Json to_json(const AccessCode& code);

// `url` as it is when it is an absolute http(s) URL (in any letter case),
// else `base` with "/" and the path.
std::string absolute_url(const std::string& url, const std::string& base);

Result<std::vector<Project>> list_projects(ServiceClient& client);
// The project published from the folder, or none.
Result<std::optional<Project>> find_folder_project(ServiceClient& client, const std::string& folder_id);
Result<Project> create_project(ServiceClient& client, const ProjectFields& fields);
Result<Project> update_project(ServiceClient& client, const std::string& project_id, const ProjectFields& fields);

// Sets the gallery's expiry and download switch; answers the project.
Result<Project> set_gallery_options(ServiceClient& client, const std::string& project_id, const GalleryOptions& options);
// Uploads one photo as the form fields `file`, `originalFileName` and `assetId`.
Result<void> upload_photo(ServiceClient& client, const std::string& project_id, const PhotoUpload& photo);
// Replaces the project's access code with a new one.
Result<AccessCode> create_access_code(ServiceClient& client, const std::string& project_id);
Result<Selection> get_selection(ServiceClient& client, const std::string& project_id);
// Every photo the project holds.
Result<std::vector<ProjectPhoto>> list_photos(ServiceClient& client, const std::string& project_id);

}  // namespace loupewise::proofing
