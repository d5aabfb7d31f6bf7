#include "update_manifest.h"

#include "app/json.h"
#include "update_signature.h"

namespace loupewise::shell {
namespace {

std::optional<std::string> text_field(const Json& manifest, const char* key) {
  const auto found = manifest.find(key);
  if (found == manifest.end() || !found->is_string() || found->get<std::string>().empty()) return std::nullopt;
  return found->get<std::string>();
}

}  // namespace

std::expected<UpdateManifest, std::string> parse_update_manifest(const QByteArray& json, const QUrl& manifest_url) {
  const auto fault = [](const std::string& why) { return std::unexpected("The update manifest is unusable: " + why); };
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
  update.url = manifest_url.resolved(QUrl(QString::fromStdString(*url)));
  const QString scheme = update.url.scheme();
  if (!update.url.isValid() || (scheme != "http" && scheme != "https") || update.url.host().isEmpty())
    return fault("its download URL \"" + *url + "\" is not an http or https URL");

  const auto signature = text_field(manifest, "signature");
  if (!signature) return fault("it has no signature");
  auto bytes = decode_signature(*signature);
  if (!bytes) return fault(bytes.error());
  update.signature = *bytes;
  return update;
}

}  // namespace loupewise::shell
