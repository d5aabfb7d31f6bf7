#pragma once
// The update manifest the update server publishes, as JSON:
//   {"version": "0.2.0",
//    "notes": "What changed" (optional),
//    "url": "https://…/loupewise" (the new executable; may be relative to
//           the manifest's own URL),
//    "sha256": "<64 lowercase hex digits: the SHA-256 of the executable>",
//    "signature": "<base64 of the 64-byte Ed25519 signature of
//                  signed_update_text(version, sha256)>"}
// The signature binds the version to the executable's bytes, so neither an
// older executable nor an older manifest can be passed off as a new one.
#include <QByteArray>
#include <QUrl>

#include <expected>
#include <optional>
#include <string>

#include "updater/update_version.h"

namespace loupewise::shell {

// The largest manifest read; a larger answer is refused.
inline constexpr qsizetype kUpdateManifestLimit = 64 * 1024;

struct UpdateManifest {
  std::string version_text;  // as the manifest gives it
  Version version;
  std::optional<std::string> notes;
  QUrl url;              // absolute; https, or http to this machine
  QByteArray sha256;     // 64 lowercase hex digits
  QByteArray signature;  // 64 bytes
};

// Reads the manifest fetched from `manifest_url`; the error names the first
// field that is missing or unusable. The signature is not checked here.
std::expected<UpdateManifest, std::string> parse_update_manifest(const QByteArray& json, const QUrl& manifest_url);

// The exact bytes an update signature covers:
// "loupewise-update\n" + version as the manifest gives it + "\n" + sha256 hex + "\n".
QByteArray signed_update_text(const std::string& version_text, const QByteArray& sha256_hex);

// An error unless `manifest`'s signature is that of its version and hash by
// the holder of `public_key` (a decoded key).
std::expected<void, std::string> verify_update_manifest(const UpdateManifest& manifest, const QByteArray& public_key);

// True for the URLs updates may travel over: https, or plain http to this
// machine (localhost, 127.0.0.0/8, ::1), which only tests use.
bool is_allowed_update_url(const QUrl& url);

}  // namespace loupewise::shell
