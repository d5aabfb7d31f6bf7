#pragma once
// Where updates come from and what they replace. The manifest URL and the
// signing key are build settings (the CMake cache variables
// LOUPEWISE_UPDATE_MANIFEST_URL and LOUPEWISE_UPDATE_PUBLIC_KEY); the shipped
// values are placeholders, and an update check fails with a clear message
// until real values are built in.
//
// For end-to-end tests: LOUPEWISE_TEST_UPDATE_MANIFEST_URL,
// LOUPEWISE_TEST_UPDATE_PUBLIC_KEY and LOUPEWISE_TEST_UPDATE_TARGET (the
// file an install replaces) override the settings when `variable` answers
// them; the app reads them through test_variable, so builds without the test
// hooks never do.
#include <QString>

#include <expected>
#include <functional>
#include <string>

#include "updater/package_install.h"

namespace loupewise::shell {

struct UpdateSettings {
  QString manifest_url;
  QString public_key;  // base64 of the 32-byte Ed25519 key
  QString target;      // the executable an install replaces
  bool package_managed = false;  // the target belongs to the Debian package
};

// What the updater says, instead of replacing it, about an app the package
// manager installed.
inline constexpr char kPackageManagedMessage[] =
    "Loupewise was installed from its package: the package manager updates it";

// The settings of this build for the app at `executable`, with the test
// overrides `variable` answers (empty: no override). `owner` tells which
// package installed a file (see installed_by_package).
UpdateSettings update_settings(const QString& executable, const std::function<QString(const char*)>& variable,
                               const PackageOwner& owner = owning_package);

// An error when the package manager updates the app (kPackageManagedMessage),
// or when `settings` still hold a placeholder or are unusable; the text says
// what to set.
std::expected<void, std::string> check_update_settings(const UpdateSettings& settings);

}  // namespace loupewise::shell
