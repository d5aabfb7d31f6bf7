#pragma once
// Whether the app was installed by the Debian package: then the package
// manager owns the executable and updates it, and the in-app updater leaves
// it alone.
#include <QString>

namespace loupewise::shell {

// dpkg's list of the files the loupewise package installed.
inline constexpr char kPackageFileList[] = "/var/lib/dpkg/info/loupewise.list";

// True when `executable` (or the file it resolves to) is one of the paths in
// `file_list`, one absolute path a line. A missing or unreadable list is no
// package.
bool installed_by_package(const QString& executable, const QString& file_list = kPackageFileList);

}  // namespace loupewise::shell
