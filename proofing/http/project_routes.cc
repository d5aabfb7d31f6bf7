#include "http/answer.h"
#include "http/routes.h"
#include "http/views.h"
#include "service/media_access.h"
#include "service/photos.h"

namespace loupewise::proofing::http {
namespace {

constexpr std::size_t kMaxName = 200;
constexpr std::size_t kMaxFolderPath = 4096;
constexpr std::size_t kMaxFolderId = 200;

// Reads the project fields of a create or update body.
Result<ProjectFields> project_fields(const json& body) {
  ProjectFields fields;
  auto name = optional_text(body, "name", kMaxName);
  if (!name) return std::unexpected(name.error());
  fields.name = *name;
  auto limit = optional_integer(body, "selectionLimit");
  if (!limit) return std::unexpected(limit.error());
  fields.selection_limit = *limit;
  auto path = optional_text(body, "sourceFolderPath", kMaxFolderPath, Controls::kept);
  if (!path) return std::unexpected(path.error());
  if (body.contains("sourceFolderPath")) fields.source_folder_path = *path;
  auto folder = optional_text(body, "sourceFolderId", kMaxFolderId);
  if (!folder) return std::unexpected(folder.error());
  if (body.contains("sourceFolderId")) fields.source_folder_id = *folder;
  if (body.contains("expiresAt")) {
    auto expires = optional_integer(body, "expiresAt");
    if (!expires) return std::unexpected(expires.error());
    fields.expires_at = *expires;
  }
  if (auto it = body.find("clientDownload"); it != body.end()) {
    if (!it->is_boolean()) return fail(Fault::bad_request, "clientDownload must be true or false");
    fields.client_download = it->get<bool>();
  }
  return fields;
}

// Runs `handle` for a caller with a valid access token; answers 401 otherwise.
template <class Handle>
httplib::Server::Handler signed_in(Service& service, Handle handle) {
  return [&service, handle](const httplib::Request& req, httplib::Response& res) {
    auto caller = authenticate(service, bearer_token(req));
    if (!caller) return answer_failure(res, caller.error());
    handle(*caller, req, res);
  };
}

// One form field of a multipart body as text, or nothing.
std::optional<std::string> form_text(const httplib::Request& req, const char* name) {
  if (!req.has_file(name)) return std::nullopt;
  return req.get_file_value(name).content;
}

}  // namespace

void add_project_routes(Router& server, const RouteContext& context) {
  Service& service = context.service;
  const std::string kProject = R"(/api/desktop/projects/([^/]+))";

  server.Get("/api/desktop/projects", signed_in(service, [&service](const Caller& caller, const httplib::Request& req,
                                                                     httplib::Response& res) {
    if (req.has_param("folderId")) {
      auto folder = req.get_param_value("folderId");
      if (folder.empty() || folder.size() > kMaxFolderId)
        return answer_failure(res, Failure{Fault::bad_request, "folderId must be 1 to 200 bytes", 0});
      auto project = project_of_folder(service, caller, folder);
      if (!project) return answer_failure(res, project.error());
      return answer_json(res, 200, {{"project", *project ? project_json(**project) : json(nullptr)}});
    }
    auto projects = list_projects(service, caller);
    if (!projects) return answer_failure(res, projects.error());
    auto list = json::array();
    for (const auto& p : *projects) list.push_back(project_json(p));
    answer_json(res, 200, {{"projects", std::move(list)}});
  }));

  server.Post("/api/desktop/projects", signed_in(service, [&service](const Caller& caller,
                                                                      const httplib::Request& req,
                                                                      httplib::Response& res) {
    auto body = json_object_body(req);
    if (!body) return answer_failure(res, body.error());
    auto fields = project_fields(*body);
    if (!fields) return answer_failure(res, fields.error());
    auto project = create_project(service, caller, *fields);
    if (!project) return answer_failure(res, project.error());
    answer_json(res, 201, {{"project", project_json(*project)}});
  }));

  server.Get(kProject, signed_in(service, [&service](const Caller& caller, const httplib::Request& req,
                                                      httplib::Response& res) {
    auto project = owned_project(service, caller, req.matches[1]);
    if (!project) return answer_failure(res, project.error());
    answer_json(res, 200, {{"project", project_json(*project)}});
  }));

  server.Patch(kProject, signed_in(service, [&service](const Caller& caller, const httplib::Request& req,
                                                        httplib::Response& res) {
    auto body = json_object_body(req);
    if (!body) return answer_failure(res, body.error());
    auto fields = project_fields(*body);
    if (!fields) return answer_failure(res, fields.error());
    auto project = update_project(service, caller, req.matches[1], *fields);
    if (!project) return answer_failure(res, project.error());
    answer_json(res, 200, {{"project", project_json(*project)}});
  }));

  server.Post(kProject + "/photos", signed_in(service, [&service](const Caller& caller, const httplib::Request& req,
                                                                   httplib::Response& res) {
    if (!req.is_multipart_form_data())
      return answer_failure(res, Failure{Fault::bad_request, "Send the photo as a multipart form", 0});
    if (!req.has_file("file"))
      return answer_failure(res, Failure{Fault::bad_request, "The form needs a file field named file", 0});
    auto name = form_text(req, "originalFileName");
    if (!name) return answer_failure(res, Failure{Fault::bad_request, "originalFileName is required", 0});
    auto uploaded =
        upload_photo(service, caller, req.matches[1], req.get_file_value("file").content, *name, form_text(req, "assetId"));
    if (!uploaded) return answer_failure(res, uploaded.error());
    answer_json(res, uploaded->replaced ? 200 : 201,
                {{"photo", photo_json(uploaded->photo, media_query(service, desktop_media_grant(service, caller)))}});
  }));

  server.Get(kProject + "/photos", signed_in(service, [&service](const Caller& caller, const httplib::Request& req,
                                                                  httplib::Response& res) {
    auto list = owned_photos(service, caller, req.matches[1]);
    if (!list) return answer_failure(res, list.error());
    answer_json(res, 200, {{"photos", photos_json(*list, media_query(service, desktop_media_grant(service, caller)))}});
  }));

  server.Post(kProject + "/access-code", signed_in(service, [&service](const Caller& caller,
                                                                        const httplib::Request& req,
                                                                        httplib::Response& res) {
    auto project = renew_access_code(service, caller, req.matches[1]);
    if (!project) return answer_failure(res, project.error());
    answer_json(res, 200, {{"code", *project->access_code}, {"slug", project->slug}, {"projectId", project->id}});
  }));

  server.Get(kProject + "/selection", signed_in(service, [&service](const Caller& caller,
                                                                     const httplib::Request& req,
                                                                     httplib::Response& res) {
    auto selection = project_selection(service, caller, req.matches[1]);
    if (!selection) return answer_failure(res, selection.error());
    answer_json(res, 200,
                {{"selection", selection_json(*selection, media_query(service, desktop_media_grant(service, caller)))}});
  }));
}

}  // namespace loupewise::proofing::http
