#pragma once
// The update manifest the update server publishes, as JSON:
//   {"version": "0.2.0",
//    "notes": "What changed" (optional),
//    "url": "https://…/loupewise" (the new executable; may be relative to
//           the manifest's own URL),
//    "signature": "<base64 of the 64-byte Ed25519 signature of the
//                  executable's bytes>"}
#include <QByteArray>
#include <QUrl>

#include <expected>
#include <optional>
#include <string>

#include "update_version.h"

namespace loupewise::shell {

struct UpdateManifest {
  std::string version_text;  // as the manifest gives it
  Version version;
  std::optional<std::string> notes;
  QUrl url;              // absolute http or https
  QByteArray signature;  // 64 bytes
};

// Reads the manifest fetched from `manifest_url`; the error names the first
// field that is missing or unusable.
std::expected<UpdateManifest, std::string> parse_update_manifest(const QByteArray& json, const QUrl& manifest_url);

}  // namespace loupewise::shell
