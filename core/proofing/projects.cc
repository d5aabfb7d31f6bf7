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
          {"activeAccessCode", project.access_code ? Json{{"code", *project.access_code}} : Json(nullptr)}};
}

Json to_json(const Selection& selection) {
  Json photos = Json::array();
  for (const auto& photo : selection.photos)
    photos.push_back({{"id", photo.id},
                      {"fileName", photo.file_name},
                      {"previewUrl", photo.preview_url},
                      {"assetId", photo.asset_id ? Json(*photo.asset_id) : Json(nullptr)},
                      {"localAssetId", photo.local_asset_id ? Json(*photo.local_asset_id) : Json(nullptr)}});
  return {{"projectId", selection.project_id},     {"projectName", selection.project_name},
          {"status", selection.status},            {"selectionLimit", selection.selection_limit},
          {"submitted", selection.submitted},      {"photos", std::move(photos)}};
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
  selection.photos = photos_of(object, client.base_url());
  return selection;
}

Result<std::vector<ProjectPhoto>> list_photos(ServiceClient& client, const std::string& project_id) {
  auto answer = client.send({"GET", project_path(project_id) + "/photos"});
  if (!answer) return std::unexpected(answer.error());
  return photos_of(*answer, client.base_url());
}

}  // namespace loupewise::proofing
