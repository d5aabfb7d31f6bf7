#include "http/views.h"

#include "service/photos.h"

namespace loupewise::proofing::http {
namespace {

template <class T>
nlohmann::json or_null(const std::optional<T>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

}  // namespace

nlohmann::json project_json(const ProjectRecord& p) {
  nlohmann::json code = nullptr;
  if (p.access_code) code = {{"code", *p.access_code}, {"createdAt", or_null(p.access_code_created_at)}};
  return {{"id", p.id},
          {"slug", p.slug},
          {"name", p.name},
          {"sourceFolderId", or_null(p.source_folder_id)},
          {"sourceFolderPath", or_null(p.source_folder_path)},
          {"selectionLimit", p.selection_limit},
          {"status", p.status},
          {"submitted", p.status == "submitted"},
          {"photoCount", p.photo_count},
          {"activeAccessCode", code},
          {"createdAt", p.created_at},
          {"updatedAt", p.updated_at}};
}

nlohmann::json photo_json(const PhotoRecord& photo) {
  return {{"id", photo.id},
          {"fileName", photo.original_file_name},
          {"previewUrl", media_path(photo)},
          {"width", photo.width},
          {"height", photo.height}};
}

nlohmann::json selection_json(const Selection& selection) {
  const auto& p = selection.project;
  auto photos = nlohmann::json::array();
  for (const auto& photo : selection.photos) photos.push_back(photo_json(photo));
  return {{"projectId", p.id},
          {"projectName", p.name},
          {"status", p.status},
          {"selectionLimit", p.selection_limit},
          {"submitted", p.status == "submitted"},
          {"submittedAt", or_null(p.submitted_at)},
          {"photos", std::move(photos)}};
}

nlohmann::json client_project_json(const ProjectRecord& p) {
  return {{"slug", p.slug},
          {"name", p.name},
          {"selectionLimit", p.selection_limit},
          {"status", p.status},
          {"submitted", p.status == "submitted"},
          {"photoCount", p.photo_count}};
}

nlohmann::json client_photos_json(const ProjectRecord& project, const PhotoList& list) {
  auto photos = nlohmann::json::array();
  auto picks = nlohmann::json::array();
  for (std::size_t i = 0; i < list.photos.size(); ++i) {
    auto photo = photo_json(list.photos[i]);
    photo["picked"] = static_cast<bool>(list.picked[i]);
    if (list.picked[i]) picks.push_back(list.photos[i].id);
    photos.push_back(std::move(photo));
  }
  auto summary = client_project_json(project);
  summary["photoCount"] = list.photos.size();
  return {{"project", std::move(summary)}, {"photos", std::move(photos)}, {"picks", std::move(picks)}};
}

}  // namespace loupewise::proofing::http
