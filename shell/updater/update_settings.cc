/*
 * Starts from the values built in, lets `variable` replace them one by one, and then works out
 * whether a package owns the resulting target. The check is a separate step that changes nothing
 * and reports the first problem it meets; Updater::check() runs it before its request.
 */
#include "updater/update_settings.h"

#include <QUrl>

#include "updater/update_manifest.h"
#include "update_settings_values.h"
#include "updater/update_signature.h"

namespace loupewise::shell {

UpdateSettings update_settings(const QString& executable, const std::function<QString(const char*)>& variable,
                               const PackageOwner& owner) {
  UpdateSettings settings{kBuiltUpdateManifestUrl, kBuiltUpdatePublicKey, executable};
  const auto override_with = [&](QString& setting, const char* name) {
    if (QString value = variable(name); !value.isEmpty()) setting = value;
  };
  override_with(settings.manifest_url, "LOUPEWISE_TEST_UPDATE_MANIFEST_URL");
  override_with(settings.public_key, "LOUPEWISE_TEST_UPDATE_PUBLIC_KEY");
  override_with(settings.target, "LOUPEWISE_TEST_UPDATE_TARGET");
  // Asked after the overrides, so that the answer is about the file an install would really
  // replace.
  settings.package_managed = installed_by_package(settings.target, owner);
  return settings;
}

std::expected<void, std::string> check_update_settings(const UpdateSettings& settings) {
  // This comes first so that a packaged app still holding placeholders gets the package message
  // and not advice on configuring a build.
  if (settings.package_managed) return std::unexpected(kPackageManagedMessage);
  const bool url_missing = settings.manifest_url.isEmpty() || settings.manifest_url == kUpdateSettingPlaceholder;
  const bool key_missing = settings.public_key.isEmpty() || settings.public_key == kUpdateSettingPlaceholder;
  if (url_missing || key_missing)
    return std::unexpected(
        "Updates are not set up in this build: set LOUPEWISE_UPDATE_MANIFEST_URL and LOUPEWISE_UPDATE_PUBLIC_KEY "
        "when configuring it");
  if (!is_allowed_update_url(QUrl(settings.manifest_url, QUrl::StrictMode)))
    return std::unexpected("The update manifest URL of this build is not an https URL: " +
                           settings.manifest_url.toStdString());
  // Only the form of the key matters here; the decoded bytes are dropped, and the updater decodes
  // the text again when it verifies.
  if (auto key = decode_public_key(settings.public_key.toStdString()); !key)
    return std::unexpected("The update settings of this build are unusable: " + key.error());
  if (settings.target.isEmpty()) return std::unexpected("The app does not know where its executable is");
  return {};
}

}  // namespace loupewise::shell
