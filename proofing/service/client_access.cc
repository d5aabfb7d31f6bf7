#include "service/client_access.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include "service/comments.h"
#include "service/mail_notice.h"
#include "service/text.h"

namespace loupewise::proofing {
namespace {

constexpr std::string_view kLocked = "Enter the access code to open this project";

bool plausible_slug(const std::string& slug) {
  return !slug.empty() && slug.size() <= 64 &&
         std::all_of(slug.begin(), slug.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

// The code as typed, without spaces and in capitals.
std::string normalized_code(const std::string& code) {
  std::string out;
  for (unsigned char c : code)
    if (!std::isspace(c)) out.push_back(static_cast<char>(std::toupper(c)));
  return out;
}

Result<ProjectRecord> project_by_slug(Service& service, const std::string& slug) {
  if (!plausible_slug(slug)) return fail(Fault::not_found, "Project not found");
  auto project = service.records.find_project_by_slug(slug);
  if (!project) return storage_failure(project.error());
  if (!*project) return fail(Fault::not_found, "Project not found");
  return std::move(**project);
}

Result<std::vector<std::string>> picks_of(Service& service, const OpenProject& open) {
  auto picks = service.records.list_picks(open.project.id, open.session.person);
  if (!picks) return storage_failure(picks.error());
  return std::move(*picks);
}

// The mail that tells the photographer of a submission, when the service sends mail.
Result<std::optional<MailRecord>> submission_notice(Service& service, const OpenProject& open) {
  if (!service.settings.notices.enabled) return std::nullopt;
  auto owner = service.records.user_email(open.project.user_id);
  if (!owner) return storage_failure(owner.error());
  if (!*owner) return std::nullopt;
  auto all = service.records.list_picks(open.project.id, std::nullopt);
  if (!all) return storage_failure(all.error());
  return selection_notice(open.project, open.session.person, all->size(), **owner,
                          service.settings.notices.public_url, random_hex(16), service.now());
}

std::unexpected<Failure> too_many(int seconds) {
  return std::unexpected(Failure{Fault::too_many, "Too many attempts; try again later", seconds});
}

}  // namespace

Result<Unlocked> unlock_project(Service& service, const std::string& slug, const std::string& code,
                                const std::string& name, const std::string& client_address) {
  auto person = readable_name(trimmed(name), "name");
  if (!person) return fail(Fault::bad_request, person.error());
  if (person->size() > kLongestPersonName)
    return fail(Fault::bad_request, "name is longer than " + std::to_string(kLongestPersonName) + " bytes");
  auto project = project_by_slug(service, slug);
  if (!project) return std::unexpected(project.error());
  auto now = service.now();
  if (gallery_closed(*project, now)) return fail(Fault::closed, std::string(kGalleryClosed));
  const auto& limits = service.settings;
  std::string project_key = "project:" + project->id;
  std::string address_key = project_key + "|address:" + client_address;
  std::string unlock_key = address_key + "|unlocked";
  int wait = 0;
  for (auto [key, limit] : {std::pair{&address_key, limits.code_attempts},
                            std::pair{&project_key, limits.code_attempts_per_project},
                            std::pair{&unlock_key, limits.unlocks_per_source}}) {
    auto blocked = service.code_attempts.seconds_blocked(*key, limit, now);
    if (!blocked) return storage_failure(blocked.error());
    wait = std::max(wait, *blocked);
  }
  if (wait > 0) return too_many(wait);
  if (!project->access_code || !same_text(normalized_code(code), *project->access_code)) {
    for (const auto* key : {&address_key, &project_key})
      if (auto recorded = service.code_attempts.record(*key, now); !recorded) return storage_failure(recorded.error());
    return fail(Fault::unauthorized, "Wrong access code");
  }
  if (auto recorded = service.code_attempts.record(unlock_key, now); !recorded)
    return storage_failure(recorded.error());
  Unlocked unlocked{random_token(), std::move(*project)};
  ClientSessionRecord session{random_hex(16), unlocked.project.id, token_hash(client_address), now,
                              now + limits.client_session_ms, std::move(*person)};
  auto added = service.records.add_client_session(token_hash(unlocked.session_token), session,
                                                  limits.client_sessions_per_source);
  if (!added) return storage_failure(added.error());
  return unlocked;
}

Result<ProjectRecord> linked_project(Service& service, const std::string& slug) {
  return project_by_slug(service, slug);
}

Result<OpenProject> client_project(Service& service, const std::string& slug, const std::string& session_token) {
  // A live session of this very project is read with its project at once;
  // anything else takes the reads below, which tell the failures apart.
  if (!session_token.empty()) {
    auto found = service.records.find_session_project(token_hash(session_token), service.now());
    if (!found) return storage_failure(found.error());
    if (*found && (*found)->project.slug == slug) {
      if (gallery_closed((*found)->project, service.now())) return fail(Fault::closed, std::string(kGalleryClosed));
      return OpenProject{std::move((*found)->project), std::move((*found)->session)};
    }
  }
  auto project = project_by_slug(service, slug);
  if (!project) return std::unexpected(project.error());
  if (gallery_closed(*project, service.now())) return fail(Fault::closed, std::string(kGalleryClosed));
  if (session_token.empty()) return fail(Fault::unauthorized, std::string(kLocked));
  auto session = service.records.find_client_session(token_hash(session_token), service.now());
  if (!session) return storage_failure(session.error());
  if (!*session || (*session)->project_id != project->id) return fail(Fault::unauthorized, std::string(kLocked));
  return OpenProject{std::move(*project), std::move(**session)};
}

Result<std::vector<std::string>> pick_photo(Service& service, const OpenProject& open, const std::string& photo_id) {
  auto outcome = service.records.add_pick(open.project.id, photo_id, open.session.person, service.now());
  if (!outcome) return storage_failure(outcome.error());
  switch (*outcome) {
    case PickOutcome::picked:
    case PickOutcome::already_picked: return picks_of(service, open);
    case PickOutcome::limit_reached:
      return fail(Fault::conflict,
                  "Selection limit reached: at most " + std::to_string(open.project.selection_limit) + " photos");
    case PickOutcome::submitted: return fail(Fault::conflict, "The selection has been submitted and can no longer change");
    case PickOutcome::no_such_photo: return fail(Fault::not_found, "Photo not found");
  }
  return fail(Fault::internal, "unexpected pick outcome");
}

Result<std::vector<std::string>> unpick_photo(Service& service, const OpenProject& open,
                                              const std::string& photo_id) {
  auto removed = service.records.remove_pick(open.project.id, photo_id, open.session.person);
  if (!removed) return storage_failure(removed.error());
  if (!*removed) return fail(Fault::conflict, "The selection has been submitted and can no longer change");
  return picks_of(service, open);
}

Result<OwnPicks> own_picks(Service& service, const OpenProject& open) {
  auto picks = service.records.list_people_picks(open.project.id, open.session.person);
  if (!picks) return storage_failure(picks.error());
  OwnPicks own;
  for (auto& pick : *picks) {
    if (pick.unsure) own.unsure.push_back(pick.photo_id);
    own.picks.push_back(std::move(pick.photo_id));
  }
  return own;
}

Result<ClientView> client_view(Service& service, const OpenProject& open) {
  auto photos = service.records.list_photos(open.project.id);
  if (!photos) return storage_failure(photos.error());
  auto own = own_picks(service, open);
  if (!own) return std::unexpected(own.error());
  auto comments = project_comments(service, open.project.id);
  if (!comments) return std::unexpected(comments.error());
  std::erase_if(*comments, [&](const CommentRecord& c) { return c.person != open.session.person; });
  std::unordered_set<std::string> picked(own->picks.begin(), own->picks.end());
  ClientView view{{std::move(*photos), {}, static_cast<std::int64_t>(own->picks.size())}, std::move(own->unsure),
                  std::move(*comments)};
  view.list.picked.reserve(view.list.photos.size());
  for (const auto& photo : view.list.photos) view.list.picked.push_back(picked.contains(photo.id));
  return view;
}

Result<std::vector<std::string>> mark_unsure(Service& service, const OpenProject& open, const std::string& photo_id,
                                             bool unsure) {
  auto outcome = service.records.mark_pick(open.project.id, photo_id, open.session.person, unsure);
  if (!outcome) return storage_failure(outcome.error());
  switch (*outcome) {
    case MarkOutcome::marked: {
      auto own = own_picks(service, open);
      if (!own) return std::unexpected(own.error());
      return std::move(own->unsure);
    }
    case MarkOutcome::submitted: return fail(Fault::conflict, "The selection has been submitted and can no longer change");
    case MarkOutcome::not_picked: return fail(Fault::not_found, "Pick the photo before marking it");
  }
  return fail(Fault::internal, "unexpected mark outcome");
}

Result<Download> picked_proof(Service& service, const OpenProject& open, const std::string& photo_id) {
  if (!open.project.client_download) return fail(Fault::forbidden, "Downloads are off for this gallery");
  auto picks = picks_of(service, open);
  if (!picks) return std::unexpected(picks.error());
  if (std::find(picks->begin(), picks->end(), photo_id) == picks->end())
    return fail(Fault::not_found, "Pick the photo to download it");
  auto photos = service.records.list_photos(open.project.id);
  if (!photos) return storage_failure(photos.error());
  auto photo = std::find_if(photos->begin(), photos->end(), [&](const PhotoRecord& p) { return p.id == photo_id; });
  if (photo == photos->end()) return fail(Fault::not_found, "Photo not found");
  auto media = photo_media(service, *photo, photo->blob_key);
  if (!media) return std::unexpected(media.error());
  return Download{photo->original_file_name, std::move(media->bytes)};
}

Result<void> submit_picks(Service& service, const OpenProject& open) {
  auto picks = picks_of(service, open);
  if (!picks) return std::unexpected(picks.error());
  if (picks->empty()) return fail(Fault::bad_request, "Pick at least one photo before submitting");
  auto notice = submission_notice(service, open);
  if (!notice) return std::unexpected(notice.error());
  auto submitted = service.records.submit_project(open.project.id, service.now(), *notice);
  if (!submitted) return storage_failure(submitted.error());
  if (!*submitted) return fail(Fault::conflict, "The selection has already been submitted");
  return {};
}

}  // namespace loupewise::proofing
