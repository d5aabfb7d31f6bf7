#pragma once
// What a photographer's client does on the picking page: unlock one project
// with its slug and access code, then pick, unpick and submit. A client
// session is bound to one project and ends when the code is renewed.
#include <string>
#include <vector>

#include "service/photos.h"
#include "service/projects.h"

namespace loupewise::proofing {

struct Unlocked {
  std::string session_token;  // goes into the client's cookie
  ProjectRecord project;
};

// The longest name a visitor may give, in bytes.
inline constexpr std::size_t kLongestPersonName = 80;

// Opens a client session when `code` is the project's active code, for the
// person `name` (trimmed, held to the rules of names; empty for a visitor who
// gave none): each person picks on their own list. Failed
// attempts are counted per project and client address, and per project, and
// so are sessions opened per project and address; past the limits every
// attempt fails with too_many until the window moves on. A project keeps the
// newest few live sessions of each address; older ones end.
Result<Unlocked> unlock_project(Service& service, const std::string& slug, const std::string& code,
                                const std::string& name, const std::string& client_address);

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

// Picks a photo of the project for the session's person; refused beyond the
// selection limit (per person) and after submission. Answers the person's picks.
Result<std::vector<std::string>> pick_photo(Service& service, const OpenProject& open, const std::string& photo_id);

// Takes a pick of the session's person back; refused after submission.
// Answers the person's picks.
Result<std::vector<std::string>> unpick_photo(Service& service, const OpenProject& open,
                                              const std::string& photo_id);

// The session's person's picks in the order of the photos, and those of
// them marked "not sure".
struct OwnPicks {
  std::vector<std::string> picks;
  std::vector<std::string> unsure;
};
Result<OwnPicks> own_picks(Service& service, const OpenProject& open);

// What the picking page shows a session: every photo, flagged with the
// person's own picks (not anyone else's), their "not sure" marks and their
// own comments.
struct ClientView {
  PhotoList list;
  std::vector<std::string> unsure;
  std::vector<CommentRecord> comments;
};
Result<ClientView> client_view(Service& service, const OpenProject& open);

// Marks a pick of the session's person "not sure", or takes the mark away;
// refused after submission and for a photo the person has not picked.
// Answers the person's picks marked so.
Result<std::vector<std::string>> mark_unsure(Service& service, const OpenProject& open, const std::string& photo_id,
                                             bool unsure);

// A proof as the client downloads it: the photo's stored bytes under its
// original file name.
struct Download {
  std::string file_name;
  std::string bytes;
};

// The proof of a photo the session's person picked, when the gallery offers
// downloads (forbidden otherwise; not found for a photo they have not picked).
Result<Download> picked_proof(Service& service, const OpenProject& open, const std::string& photo_id);

// Submits the gallery's picks (the person's own list holds at least one);
// every list is read-only afterwards.
Result<void> submit_picks(Service& service, const OpenProject& open);

}  // namespace loupewise::proofing
