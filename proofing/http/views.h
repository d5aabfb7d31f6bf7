#pragma once
// JSON forms of the records as the desktop app and the client page read them.
#include <nlohmann/json.hpp>

#include "service/client_access.h"
#include "service/projects.h"

namespace loupewise::proofing::http {

// id, slug, name, sourceFolderId, sourceFolderPath, selectionLimit, status,
// submitted, photoCount, activeAccessCode (null or {code, createdAt}),
// createdAt, updatedAt.
nlohmann::json project_json(const ProjectRecord& project);

// id, fileName, previewUrl, thumbnailUrl, width, height; the URLs end in
// `media_query` (media_access.h).
nlohmann::json photo_json(const PhotoRecord& photo, const std::string& media_query);

// Every photo of a project as the desktop app reads it: photo objects with `picked`.
nlohmann::json photos_json(const PhotoList& list, const std::string& media_query);

// photoId, person (null when the visitor gave no name), text, updatedAt.
nlohmann::json comment_json(const CommentRecord& comment);

// projectId, projectName, status, selectionLimit, submitted, submittedAt,
// photos (the union of everyone's picks), people (each person's `name`, null
// when none was given, `photoIds` and `unsureIds`), comments (on any photo of the
// project, picked or not).
nlohmann::json selection_json(const Selection& selection, const std::string& media_query);

// What the client page sees of a project: slug, name, selectionLimit,
// status, submitted, photoCount (no folder, code or owner).
nlohmann::json client_project_json(const ProjectRecord& project);

// The client page's view as JSON text: project (with `person`, the name the
// visitor gave), photos (each with `picked`), picks and comments (an object
// of photo id to text: the visitor's own) and unsure (their picks marked
// "not sure"). Written directly: it is the answer clients ask for most.
std::string client_photos_text(const OpenProject& open, const PhotoList& list, const std::string& media_query,
                               const std::vector<CommentRecord>& comments, const std::vector<std::string>& unsure);

}  // namespace loupewise::proofing::http
