#pragma once
// JSON forms of the records as the desktop app and the client page read them.
#include <nlohmann/json.hpp>

#include "service/projects.h"

namespace loupewise::proofing::http {

// id, slug, name, sourceFolderId, sourceFolderPath, selectionLimit, status,
// submitted, photoCount, activeAccessCode (null or {code, createdAt}),
// createdAt, updatedAt.
nlohmann::json project_json(const ProjectRecord& project);

// id, fileName, previewUrl, thumbnailUrl, width, height.
nlohmann::json photo_json(const PhotoRecord& photo);

// Every photo of a project as the desktop app reads it: photo objects with `picked`.
nlohmann::json photos_json(const PhotoList& list);

// projectId, projectName, status, selectionLimit, submitted, submittedAt, photos.
nlohmann::json selection_json(const Selection& selection);

// What the client page sees of a project: slug, name, selectionLimit,
// status, submitted, photoCount (no folder, code or owner).
nlohmann::json client_project_json(const ProjectRecord& project);

// The client page's view as JSON text: project, photos (each with `picked`)
// and picks. Written directly: it is the answer clients ask for most.
std::string client_photos_text(const ProjectRecord& project, const PhotoList& list);

}  // namespace loupewise::proofing::http
