#pragma once
// Who may fetch a project's photo bytes. Media URLs carry a grant signed by
// the service: a client session or a desktop sign-in, until a time. It
// works only while that session or sign-in lives, so a new access code
// (which ends the project's client sessions) or a sign-out stops the URLs
// given out under it. The owner's bearer token opens the media too.
#include <cstdint>
#include <string>

#include "service/accounts.h"
#include "service/photos.h"

namespace loupewise::proofing {

struct MediaGrant {
  char kind = 'c';  // 'c' a client session, 'd' a desktop sign-in
  std::string session_id;
  std::int64_t expires_at = 0;  // ms since 1970
};

// A client session's grant: it lasts as long as the session, so the URLs
// of one session stay the same and the browser's cache keeps working.
MediaGrant client_media_grant(const ClientSessionRecord& session);

// A desktop sign-in's grant: it lasts the refresh token's life, rounded up to
// a whole day so the URLs stay the same all day.
MediaGrant desktop_media_grant(const Service& service, const Caller& caller);

// The query media URLs carry the grant in: "?access=<kind>.<id>.<expiry>.<tag>".
std::string media_query(const Service& service, const MediaGrant& grant);

// The bytes and tag under `blob_key` when `access` (a grant from a media URL)
// or `access_token` (a desktop bearer token of the owner) lets the caller see
// the photo's project. Neither valid: unauthorized; a key that is no photo of
// a project the caller may see: not found.
Result<Media> viewable_media(Service& service, const std::string& blob_key, const std::string& access,
                             const std::string& access_token);

}  // namespace loupewise::proofing
