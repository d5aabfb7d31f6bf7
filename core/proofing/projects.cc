#include "proofing/projects.h"

#include <algorithm>
#include <cctype>

namespace loupewise::proofing {
namespace {

constexpr char kProjects[] = "/api/desktop/projects";

std::string project_path(const std::string& project_id) { return kProjects + ("/" + url_encoded(project_id)); }

std::string text_of(const Json& object, const char* key) {
  if (object.is_object() && object.contains(key) && object[key].is_string()) return object[key].get<std::string>();
  return {};
}

std::optional<std::string> optional_text(const Json& object, const char* key) {
  if (object.is_object() && object.contains(key) && object[key].is_string()) return object[key].get<std::string>();
  return std::nullopt;
}

std::int64_t integer_of(const Json& object, const char* key, std::int64_t fallback) {
  if (object.is_object() && object.contains(key) && object[key].is_number_integer()) return object[key].get<std::int64_t>();
  return fallback;
}

std::optional<std::int64_t> optional_integer(const Json& object, const char* key) {
  if (object.is_object() && object.contains(key) && object[key].is_number_integer()) return object[key].get<std::int64_t>();
  return std::nullopt;
}

// The strings of the array under `key`; anything else is left out.
std::vector<std::string> texts_of(const Json& object, const char* key) {
  std::vector<std::string> out;
  if (!object.is_object() || !object.contains(key) || !object[key].is_array()) return out;
  for (const auto& item : object[key])
    if (item.is_string()) out.push_back(item.get<std::string>());
  return out;
}

Json optional_json(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

Failure malformed(const std::string& what) {
  return Failure{0, "The proofing service answered without " + what};
}

// A project object of an answer; a failure when it has no id.
Result<Project> read_project(const Json& object) {
  if (!object.is_object() || text_of(object, "id").empty()) return std::unexpected(malformed("a project"));
  Project project;
  project.id = text_of(object, "id");
  project.slug = text_of(object, "slug");
  project.name = text_of(object, "name");
  project.source_folder_id = optional_text(object, "sourceFolderId");
  project.selection_limit = integer_of(object, "selectionLimit", 1);
  if (object.contains("activeAccessCode") && object["activeAccessCode"].is_object())
    project.access_code = optional_text(object["activeAccessCode"], "code");
  project.expires_at = optional_integer(object, "expiresAt");
  project.client_download = object.contains("clientDownload") && object["clientDownload"].is_boolean() &&
                            object["clientDownload"].get<bool>();
  return project;
}

Result<Project> project_of(const Result<Json>& answer) {
  if (!answer) return std::unexpected(answer.error());
  if (!answer->is_object() || !answer->contains("project")) return std::unexpected(malformed("a project"));
  return read_project((*answer)["project"]);
}

// The photos listed under "photos" of `object`, their preview URLs made absolute.
std::vector<ProjectPhoto> photos_of(const Json& object, const std::string& base_url) {
  std::vector<ProjectPhoto> photos;
  if (!object.is_object() || !object.contains("photos") || !object["photos"].is_array()) return photos;
  for (const auto& photo : object["photos"]) {
    if (!photo.is_object()) continue;
    photos.push_back({text_of(photo, "id"), text_of(photo, "fileName"),
                      absolute_url(text_of(photo, "previewUrl"), base_url), optional_text(photo, "assetId"),
                      std::nullopt});
  }
  return photos;
}

Json fields_json(const ProjectFields& fields) {
  return {{"name", fields.name},
          {"selectionLimit", fields.selection_limit},
          {"sourceFolderPath", fields.source_folder_path},
          {"sourceFolderId", fields.source_folder_id}};
}

}  // namespace

Json to_json(const Project& project) {
  return {{"id", project.id},
          {"slug", project.slug},
          {"name", project.name},
          {"sourceFolderId", project.source_folder_id ? Json(*project.source_folder_id) : Json(nullptr)},
          {"selectionLimit", project.selection_limit},
          {"activeAccessCode", project.access_code ? Json{{"code", *project.access_code}} : Json(nullptr)},
          {"expiresAt", project.expires_at ? Json(*project.expires_at) : Json(nullptr)},
          {"clientDownload", project.client_download}};
}

Json to_json(const Selection& selection) {
  Json photos = Json::array();
  for (const auto& photo : selection.photos)
    photos.push_back({{"id", photo.id},
                      {"fileName", photo.file_name},
                      {"previewUrl", photo.preview_url},
                      {"assetId", photo.asset_id ? Json(*photo.asset_id) : Json(nullptr)},
                      {"localAssetId", photo.local_asset_id ? Json(*photo.local_asset_id) : Json(nullptr)}});
  Json comments = Json::array();
  for (const auto& comment : selection.comments)
    comments.push_back({{"photoId", comment.photo_id}, {"person", optional_json(comment.person)}, {"text", comment.text}});
  Json people = Json::array();
  for (const auto& person : selection.people)
    people.push_back({{"name", optional_json(person.name)}, {"photoIds", person.photo_ids}, {"unsureIds", person.unsure_ids}});
  return {{"projectId", selection.project_id},
          {"projectName", selection.project_name},
          {"status", selection.status},
          {"selectionLimit", selection.selection_limit},
          {"submitted", selection.submitted},
          {"submittedAt", selection.submitted_at ? Json(*selection.submitted_at) : Json(nullptr)},
          {"photos", std::move(photos)},
          {"comments", std::move(comments)},
          {"people", std::move(people)}};
}

Json to_json(const AccessCode& code) {
  return {{"code", code.code}, {"slug", code.slug}, {"projectId", code.project_id}};
}

std::string absolute_url(const std::string& url, const std::string& base) {
  std::string lower(url.substr(0, 8));
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower.starts_with("http://") || lower.starts_with("https://")) return url;
  return base + (url.starts_with("/") ? "" : "/") + url;
}

Result<std::vector<Project>> list_projects(ServiceClient& client) {
  auto answer = client.send({"GET", kProjects});
  if (!answer) return std::unexpected(answer.error());
  std::vector<Project> projects;
  if (!answer->is_object() || !answer->contains("projects") || !(*answer)["projects"].is_array()) return projects;
  for (const auto& object : (*answer)["projects"]) {
    auto project = read_project(object);
    if (!project) return std::unexpected(project.error());
    projects.push_back(std::move(*project));
  }
  return projects;
}

Result<std::optional<Project>> find_folder_project(ServiceClient& client, const std::string& folder_id) {
  auto answer = client.send({"GET", std::string(kProjects) + "?folderId=" + url_encoded(folder_id)});
  if (!answer) return std::unexpected(answer.error());
  if (!answer->is_object() || !answer->contains("project") || (*answer)["project"].is_null())
    return std::optional<Project>();
  auto project = read_project((*answer)["project"]);
  if (!project) return std::unexpected(project.error());
  return std::optional<Project>(std::move(*project));
}

Result<Project> create_project(ServiceClient& client, const ProjectFields& fields) {
  return project_of(client.send({"POST", kProjects, fields_json(fields)}));
}

Result<Project> update_project(ServiceClient& client, const std::string& project_id, const ProjectFields& fields) {
  return project_of(client.send({"PATCH", project_path(project_id), fields_json(fields)}));
}

Result<Project> set_gallery_options(ServiceClient& client, const std::string& project_id, const GalleryOptions& options) {
  Json body{{"expiresAt", options.expires_at ? Json(*options.expires_at) : Json(nullptr)},
            {"clientDownload", options.client_download}};
  return project_of(client.send({"PATCH", project_path(project_id), std::move(body)}));
}

Result<void> upload_photo(ServiceClient& client, const std::string& project_id, const PhotoUpload& photo) {
  Call call{"POST", project_path(project_id) + "/photos"};
  call.form = {{"file", photo.jpeg, photo.file_name, "image/jpeg"},
               {"originalFileName", photo.file_name},
               {"assetId", photo.asset_id}};
  auto answer = client.send(call);
  if (!answer) return std::unexpected(answer.error());
  return {};
}

Result<AccessCode> create_access_code(ServiceClient& client, const std::string& project_id) {
  auto answer = client.send({"POST", project_path(project_id) + "/access-code"});
  if (!answer) return std::unexpected(answer.error());
  AccessCode code{text_of(*answer, "code"), text_of(*answer, "slug"), text_of(*answer, "projectId")};
  if (code.code.empty()) return std::unexpected(malformed("an access code"));
  if (code.project_id.empty()) code.project_id = project_id;
  return code;
}

Result<Selection> get_selection(ServiceClient& client, const std::string& project_id) {
  auto answer = client.send({"GET", project_path(project_id) + "/selection"});
  if (!answer) return std::unexpected(answer.error());
  if (!answer->is_object() || !answer->contains("selection") || !(*answer)["selection"].is_object())
    return std::unexpected(malformed("a selection"));
  const Json& object = (*answer)["selection"];
  Selection selection;
  selection.project_id = text_of(object, "projectId");
  selection.project_name = text_of(object, "projectName");
  selection.status = text_of(object, "status");
  selection.selection_limit = integer_of(object, "selectionLimit", 1);
  selection.submitted = object.contains("submitted") && object["submitted"].is_boolean() && object["submitted"].get<bool>();
  selection.submitted_at = optional_integer(object, "submittedAt");
  selection.photos = photos_of(object, client.base_url());
  if (object.contains("comments") && object["comments"].is_array())
    for (const auto& comment : object["comments"])
      if (comment.is_object() && !text_of(comment, "photoId").empty())
        selection.comments.push_back({text_of(comment, "photoId"), optional_text(comment, "person"), text_of(comment, "text")});
  if (object.contains("people") && object["people"].is_array())
    for (const auto& person : object["people"])
      if (person.is_object())
        selection.people.push_back({optional_text(person, "name"), texts_of(person, "photoIds"), texts_of(person, "unsureIds")});
  return selection;
}

Result<std::vector<ProjectPhoto>> list_photos(ServiceClient& client, const std::string& project_id) {
  auto answer = client.send({"GET", project_path(project_id) + "/photos"});
  if (!answer) return std::unexpected(answer.error());
  return photos_of(*answer, client.base_url());
}

}  // namespace loupewise::proofing
