#pragma once
// Whether the app was installed by the Debian package: then the package
// manager owns the executable and updates it, and the in-app updater leaves
// it alone.
#include <QString>

#include <functional>

namespace loupewise::shell {

// The name of the Debian package that installed `path`, as dpkg-query
// answers; empty when no package owns it or dpkg is not there.
QString owning_package(const QString& path);

// Answers which package owns a path (owning_package, or a stand-in).
using PackageOwner = std::function<QString(const QString& path)>;

// True when `executable` lies under /usr (where the package installs it;
// no other place is asked about) and `owner` says the loupewise package
// installed it.
bool installed_by_package(const QString& executable, const PackageOwner& owner = owning_package);

}  // namespace loupewise::shell
