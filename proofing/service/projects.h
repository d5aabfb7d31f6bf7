#pragma once
// A photographer's projects: made from a folder of the desktop app, each with
// an unguessable slug for its client link and one active access code.
#include <optional>
#include <string>
#include <vector>

#include "service/accounts.h"

namespace loupewise::proofing {

// Fields a create or update sends; an absent field stays as it is on update
// (create needs the name and the selection limit).
struct ProjectFields {
  std::optional<std::string> name;
  std::optional<std::int64_t> selection_limit;
  std::optional<std::optional<std::string>> source_folder_path;
  std::optional<std::optional<std::string>> source_folder_id;
  std::optional<std::optional<std::int64_t>> expires_at;  // a value sets the expiry, none clears it
  std::optional<bool> client_download;
};

// Whether the gallery has closed to clients by `now` (its expiry passed).
bool gallery_closed(const ProjectRecord& project, std::int64_t now);

// What a client is told about a closed gallery.
inline constexpr std::string_view kGalleryClosed = "This gallery has closed";

Result<std::vector<ProjectRecord>> list_projects(Service& service, const Caller& caller);

// The caller's project made from `folder_id` (the latest updated), if any.
Result<std::optional<ProjectRecord>> project_of_folder(Service& service, const Caller& caller,
                                                       const std::string& folder_id);

// The caller's project; another user's project or an unknown id is not found.
Result<ProjectRecord> owned_project(Service& service, const Caller& caller, const std::string& project_id);

Result<ProjectRecord> create_project(Service& service, const Caller& caller, const ProjectFields& fields);

Result<ProjectRecord> update_project(Service& service, const Caller& caller, const std::string& project_id,
                                     const ProjectFields& fields);

// Gives the project a new access code; client sessions opened with the old
// one end. Answers the project with its new code.
Result<ProjectRecord> renew_access_code(Service& service, const Caller& caller, const std::string& project_id);

// What the client picked in a project, and the comments on its photos.
struct Selection {
  ProjectRecord project;
  std::vector<PhotoRecord> photos;
  std::vector<CommentRecord> comments;
  std::vector<PersonPick> people_picks;  // each person's own list; `photos` is their union
};

Result<Selection> project_selection(Service& service, const Caller& caller, const std::string& project_id);

// The photos of a project with, for each, whether anyone picked it.
struct PhotoList {
  std::vector<PhotoRecord> photos;
  std::vector<bool> picked;
  std::int64_t pick_count = 0;
};

Result<PhotoList> photos_with_picks(Service& service, const std::string& project_id);

// The photos of the caller's project with the client's picks.
Result<PhotoList> owned_photos(Service& service, const Caller& caller, const std::string& project_id);

}  // namespace loupewise::proofing
