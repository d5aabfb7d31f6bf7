#include "service/projects.h"

#include <unordered_set>

#include "app/ids.h"
#include "service/text.h"

namespace loupewise::proofing {
namespace {

// 9999-12-31T23:59:59.999Z in milliseconds.
constexpr std::int64_t kLatestExpiry = 253402300799999;

// Applies `fields` to `project`, checking each given value.
Result<void> apply_fields(const Service& service, const ProjectFields& fields, ProjectRecord& project) {
  if (fields.name) {
    auto name = readable_name(trimmed(*fields.name), "name");
    if (!name) return fail(Fault::bad_request, name.error());
    if (name->empty()) return fail(Fault::bad_request, "name must not be empty");
    project.name = std::move(*name);
  }
  if (fields.selection_limit) {
    if (*fields.selection_limit < 1) return fail(Fault::bad_request, "selectionLimit must be at least 1");
    if (*fields.selection_limit > service.settings.max_selection_limit)
      return fail(Fault::bad_request,
                  "selectionLimit must be at most " + std::to_string(service.settings.max_selection_limit));
    project.selection_limit = *fields.selection_limit;
  }
  if (fields.expires_at) {
    if (*fields.expires_at && (**fields.expires_at <= 0 || **fields.expires_at > kLatestExpiry))
      return fail(Fault::bad_request, "expiresAt must be a time in milliseconds since 1970, before the year 10000");
    project.expires_at = *fields.expires_at;
  }
  if (fields.client_download) project.client_download = *fields.client_download;
  if (fields.source_folder_path) project.source_folder_path = *fields.source_folder_path;
  if (fields.source_folder_id) project.source_folder_id = *fields.source_folder_id;
  return {};
}

bool plausible_id(const std::string& id) { return !id.empty() && id.size() <= 64; }

}  // namespace

bool gallery_closed(const ProjectRecord& project, std::int64_t now) {
  return project.expires_at && *project.expires_at <= now;
}

Result<std::vector<ProjectRecord>> list_projects(Service& service, const Caller& caller) {
  auto projects = service.records.list_projects(caller.user_id);
  if (!projects) return storage_failure(projects.error());
  return std::move(*projects);
}

Result<std::optional<ProjectRecord>> project_of_folder(Service& service, const Caller& caller,
                                                       const std::string& folder_id) {
  auto project = service.records.find_project_by_folder(caller.user_id, folder_id);
  if (!project) return storage_failure(project.error());
  return std::move(*project);
}

Result<ProjectRecord> owned_project(Service& service, const Caller& caller, const std::string& project_id) {
  if (!plausible_id(project_id)) return fail(Fault::not_found, "Project not found");
  auto project = service.records.find_project(project_id);
  if (!project) return storage_failure(project.error());
  if (!*project || (*project)->user_id != caller.user_id) return fail(Fault::not_found, "Project not found");
  return std::move(**project);
}

Result<ProjectRecord> create_project(Service& service, const Caller& caller, const ProjectFields& fields) {
  if (!fields.name) return fail(Fault::bad_request, "name is required");
  if (!fields.selection_limit) return fail(Fault::bad_request, "selectionLimit is required");
  ProjectRecord project;
  if (auto applied = apply_fields(service, fields, project); !applied) return std::unexpected(applied.error());
  project.id = new_uuid_v4();
  project.user_id = caller.user_id;
  project.slug = random_slug();
  project.created_at = project.updated_at = service.now();
  if (auto inserted = service.records.insert_project(project); !inserted) return storage_failure(inserted.error());
  return project;
}

Result<ProjectRecord> update_project(Service& service, const Caller& caller, const std::string& project_id,
                                     const ProjectFields& fields) {
  auto project = owned_project(service, caller, project_id);
  if (!project) return project;
  if (auto applied = apply_fields(service, fields, *project); !applied) return std::unexpected(applied.error());
  project->updated_at = service.now();
  auto updated = service.records.update_project(*project);
  if (!updated) return storage_failure(updated.error());
  if (!*updated) return fail(Fault::not_found, "Project not found");
  return project;
}

Result<ProjectRecord> renew_access_code(Service& service, const Caller& caller, const std::string& project_id) {
  auto project = owned_project(service, caller, project_id);
  if (!project) return project;
  auto code = random_access_code();
  auto now = service.now();
  if (auto set = service.records.set_access_code(project->id, code, now); !set) return storage_failure(set.error());
  project->access_code = code;
  project->access_code_created_at = now;
  return project;
}

Result<PhotoList> photos_with_picks(Service& service, const std::string& project_id) {
  auto photos = service.records.list_photos(project_id);
  if (!photos) return storage_failure(photos.error());
  auto picks = service.records.list_picks(project_id, std::nullopt);
  if (!picks) return storage_failure(picks.error());
  std::unordered_set<std::string> picked(picks->begin(), picks->end());
  PhotoList list;
  list.pick_count = static_cast<std::int64_t>(picks->size());
  list.picked.reserve(photos->size());
  for (const auto& photo : *photos) list.picked.push_back(picked.contains(photo.id));
  list.photos = std::move(*photos);
  return list;
}

Result<PhotoList> owned_photos(Service& service, const Caller& caller, const std::string& project_id) {
  auto project = owned_project(service, caller, project_id);
  if (!project) return std::unexpected(project.error());
  return photos_with_picks(service, project->id);
}

Result<Selection> project_selection(Service& service, const Caller& caller, const std::string& project_id) {
  auto project = owned_project(service, caller, project_id);
  if (!project) return std::unexpected(project.error());
  auto list = photos_with_picks(service, project->id);
  if (!list) return std::unexpected(list.error());
  auto comments = service.records.list_comments(project->id);
  if (!comments) return storage_failure(comments.error());
  auto people = service.records.list_people_picks(project->id, std::nullopt);
  if (!people) return storage_failure(people.error());
  Selection selection{std::move(*project), {}, std::move(*comments), std::move(*people)};
  for (std::size_t i = 0; i < list->photos.size(); ++i)
    if (list->picked[i]) selection.photos.push_back(std::move(list->photos[i]));
  return selection;
}

}  // namespace loupewise::proofing
