/*
 * Turns the server's JSON into an UpdateManifest and checks its signature as a separate step.
 * Parsing stops at the first bad field with an error text, so a manifest that comes back has its
 * required fields in usable form. Verification then rebuilds the signed text from the version and
 * the hash, and has to run before the manifest is acted on.
 */
#include "updater/update_manifest.h"

#include <QHostAddress>

#include <algorithm>

#include "app/json.h"
#include "updater/update_signature.h"

namespace loupewise::shell {
namespace {

// A missing key, a value that is not a string and an empty string all give none, so the caller
// reports them alike.
std::optional<std::string> text_field(const Json& manifest, const char* key) {
  const auto found = manifest.find(key);
  if (found == manifest.end() || !found->is_string() || found->get<std::string>().empty()) return std::nullopt;
  return found->get<std::string>();
}

// Uppercase digits are refused because the updater compares this text with the output of toHex(),
// which is lowercase.
bool is_sha256_hex(const std::string& text) {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

std::expected<UpdateManifest, std::string> parse_update_manifest(const QByteArray& json, const QUrl& manifest_url) {
  const auto fault = [](const std::string& why) { return std::unexpected("The update manifest is unusable: " + why); };
  // The last argument turns exceptions off: broken JSON comes back as a discarded value.
  const Json manifest = Json::parse(json.begin(), json.end(), nullptr, false);
  if (manifest.is_discarded() || !manifest.is_object()) return fault("it is not a JSON object");

  UpdateManifest update;
  const auto version = text_field(manifest, "version");
  if (!version) return fault("it names no version");
  const auto parsed = parse_version(*version);
  if (!parsed) return fault("its version \"" + *version + "\" cannot be read");
  update.version_text = *version;
  update.version = *parsed;

  if (const auto notes = manifest.find("notes"); notes != manifest.end() && !notes->is_null()) {
    if (!notes->is_string()) return fault("its notes are not a text");
    update.notes = notes->get<std::string>();
  }

  const auto url = text_field(manifest, "url");
  if (!url) return fault("it names no download URL");
  // With a manifest at "/a/manifest.json", a relative "loupewise" becomes "/a/loupewise". The
  // check below needs the resolved URL, since a relative one has no host and would be refused.
  update.url = manifest_url.resolved(QUrl(QString::fromStdString(*url)));
  if (!is_allowed_update_url(update.url))
    return fault("its download URL \"" + *url + "\" is not an https URL");

  const auto sha256 = text_field(manifest, "sha256");
  if (!sha256) return fault("it names no sha256 of the executable");
  if (!is_sha256_hex(*sha256)) return fault("its sha256 is not 64 lowercase hexadecimal digits");
  update.sha256 = QByteArray::fromStdString(*sha256);

  const auto signature = text_field(manifest, "signature");
  if (!signature) return fault("it has no signature");
  auto bytes = decode_signature(*signature);
  if (!bytes) return fault(bytes.error());
  update.signature = *bytes;
  return update;
}

// Takes the version as text because "v0.2.0" and "0.2.0" parse to the same Version but give
// different bytes to sign.
QByteArray signed_update_text(const std::string& version_text, const QByteArray& sha256_hex) {
  return "loupewise-update\n" + QByteArray::fromStdString(version_text) + "\n" + sha256_hex + "\n";
}

std::expected<void, std::string> verify_update_manifest(const UpdateManifest& manifest, const QByteArray& public_key) {
  if (!signature_matches(signed_update_text(manifest.version_text, manifest.sha256), manifest.signature, public_key))
    return std::unexpected(
        "The update manifest's signature does not match this build's update signing key; it was refused");
  return {};
}

bool is_allowed_update_url(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == "https") return true;
  if (url.scheme() != "http") return false;
  const QString host = url.host();
  // A host name that is not an IP address makes a null QHostAddress, which is not loopback.
  return host.compare("localhost", Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback();
}

}  // namespace loupewise::shell
