#include "service/media_access.h"

#include <charconv>
#include <vector>

#include "service/projects.h"

namespace loupewise::proofing {
namespace {

constexpr std::int64_t kDayMs = 24LL * 60 * 60 * 1000;
constexpr std::string_view kNoAccess = "Open the project to see its photos";

std::string signed_part(const MediaGrant& grant) {
  return std::string(1, grant.kind) + "." + grant.session_id + "." + std::to_string(grant.expires_at);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    auto end = text.find(separator, start);
    parts.push_back(text.substr(start, end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// The grant in `access` when its tag is the service's and it has not expired.
std::optional<MediaGrant> read_grant(const Service& service, std::string_view access) {
  auto parts = split(access, '.');
  if (parts.size() != 4 || parts[0].size() != 1 || (parts[0][0] != 'c' && parts[0][0] != 'd') ||
      parts[1].empty() || parts[1].size() > 64)
    return std::nullopt;
  MediaGrant grant{parts[0][0], std::string(parts[1]), 0};
  auto [end, error] = std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), grant.expires_at);
  if (error != std::errc() || end != parts[2].data() + parts[2].size()) return std::nullopt;
  if (!same_text(keyed_tag(service.media_key, signed_part(grant)), parts[3])) return std::nullopt;
  if (grant.expires_at <= service.now()) return std::nullopt;
  return grant;
}

// The user whose projects a desktop grant or token opens; unauthorized
// when neither opens anything.
Result<std::string> viewing_user(Service& service, const std::optional<MediaGrant>& grant,
                                 const std::string& access_token) {
  if (grant) {
    auto user = service.records.find_sign_in_user(grant->session_id);
    if (!user) return storage_failure(user.error());
    if (*user) return std::move(**user);
  } else if (!access_token.empty()) {
    auto caller = authenticate(service, access_token);
    if (!caller) return std::unexpected(caller.error());
    return caller->user_id;
  }
  return fail(Fault::unauthorized, std::string(kNoAccess));
}

// A client grant's photo: its session, project and photo in one read.
Result<Media> client_media(Service& service, const MediaGrant& grant, const std::string& blob_key) {
  auto media = service.records.find_session_media(grant.session_id, blob_key, service.now());
  if (!media) return storage_failure(media.error());
  if (!*media) return fail(Fault::unauthorized, std::string(kNoAccess));
  if (!(*media)->photo) return fail(Fault::not_found, "Not found");
  // A client's grant stops working when the gallery closes.
  auto expires_at = (*media)->gallery_expires_at;
  if (expires_at && *expires_at <= service.now()) return fail(Fault::closed, std::string(kGalleryClosed));
  return photo_media(service, *(*media)->photo, blob_key);
}

}  // namespace

MediaGrant client_media_grant(const ClientSessionRecord& session) {
  return MediaGrant{'c', session.id, session.expires_at};
}

MediaGrant desktop_media_grant(const Service& service, const Caller& caller) {
  auto until = service.now() + service.settings.refresh_token_ms;
  return MediaGrant{'d', caller.sign_in_id, (until + kDayMs - 1) / kDayMs * kDayMs};
}

std::string media_query(const Service& service, const MediaGrant& grant) {
  auto signed_text = signed_part(grant);
  return "?access=" + signed_text + "." + keyed_tag(service.media_key, signed_text);
}

Result<Media> viewable_media(Service& service, const std::string& blob_key, const std::string& access,
                             const std::string& access_token) {
  auto grant = read_grant(service, access);
  if (grant && grant->kind == 'c') return client_media(service, *grant, blob_key);
  auto user = viewing_user(service, grant, access_token);
  if (!user) return std::unexpected(user.error());
  auto photo = service.records.find_photo_by_blob(blob_key);
  if (!photo) return storage_failure(photo.error());
  if (!*photo) return fail(Fault::not_found, "Not found");
  auto project = service.records.find_project((*photo)->project_id);
  if (!project) return storage_failure(project.error());
  if (!*project || (*project)->user_id != *user) return fail(Fault::not_found, "Not found");
  return photo_media(service, **photo, blob_key);
}

}  // namespace loupewise::proofing
