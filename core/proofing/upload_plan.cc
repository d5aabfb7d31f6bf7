#include "proofing/upload_plan.h"

#include <algorithm>

namespace loupewise::proofing {

Json to_json(const UploadPlan& plan) {
  return {{"project", plan.project ? to_json(*plan.project) : Json(nullptr)},
          {"pending", plan.pending},
          {"onWebsite", plan.on_website}};
}

bool holds(const std::vector<ProjectPhoto>& online, const OnlinePhoto& photo) {
  return std::ranges::any_of(online, [&](const ProjectPhoto& held) {
    return held.asset_id ? *held.asset_id == photo.asset_id : held.file_name == photo.file_name;
  });
}

Result<UploadPlan> plan_upload(ServiceClient& client, DbState& db, const std::string& folder_id) {
  auto photos = folder_online_photos(db, folder_id);
  if (!photos) return std::unexpected(Failure{0, photos.error()});
  auto project = find_folder_project(client, folder_id);
  if (!project) return std::unexpected(project.error());
  UploadPlan plan{*project, static_cast<int>(photos->size()), 0};
  if (!*project) return plan;
  auto online = list_photos(client, (*project)->id);
  if (!online) return std::unexpected(online.error());
  plan.on_website = static_cast<int>(online->size());
  plan.pending = static_cast<int>(std::ranges::count_if(*photos, [&](const OnlinePhoto& photo) { return !holds(*online, photo); }));
  return plan;
}

}  // namespace loupewise::proofing
