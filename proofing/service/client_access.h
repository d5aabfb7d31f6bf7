#pragma once
// What a photographer's client does on the picking page: unlock one project
// with its slug and access code, then pick, unpick and submit. A client
// session is bound to one project and ends when the code is renewed.
#include <string>
#include <vector>

#include "service/projects.h"

namespace loupewise::proofing {

struct Unlocked {
  std::string session_token;  // goes into the client's cookie
  ProjectRecord project;
};

// Opens a client session when `code` is the project's active code. Failed
// attempts are counted per project and client address, and per project, and
// so are sessions opened per project and address; past the limits every
// attempt fails with too_many until the window moves on. A project keeps the
// newest few live sessions of each address; older ones end.
Result<Unlocked> unlock_project(Service& service, const std::string& slug, const std::string& code,
                                const std::string& client_address);

// The project a page link names, whether or not the client has unlocked it:
// its name is shown above the code field. Unknown and malformed slugs fail
// alike with not_found.
Result<ProjectRecord> linked_project(Service& service, const std::string& slug);

// A project opened by a client's session.
struct OpenProject {
  ProjectRecord project;
  ClientSessionRecord session;
};

// The project of `slug` when `session_token` is a live session for it.
Result<OpenProject> client_project(Service& service, const std::string& slug, const std::string& session_token);

// Picks a photo of the project; refused beyond the selection limit and after
// submission. Answers the project's picks.
Result<std::vector<std::string>> pick_photo(Service& service, const ProjectRecord& project,
                                            const std::string& photo_id);

// Takes a pick back; refused after submission. Answers the project's picks.
Result<std::vector<std::string>> unpick_photo(Service& service, const ProjectRecord& project,
                                              const std::string& photo_id);

// Submits the picks (at least one); they are read-only afterwards.
Result<void> submit_picks(Service& service, const ProjectRecord& project);

}  // namespace loupewise::proofing
