/*
 * Decides whether a package owns an executable by asking dpkg-query in a child process, which can
 * block the caller for up to five seconds.
 */
#include "updater/package_install.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace loupewise::shell {
namespace {

constexpr char kPackageName[] = "loupewise";
constexpr int kQueryTimeoutMs = 5000;

}  // namespace

QString owning_package(const QString& path) {
  const QString dpkg_query = QStandardPaths::findExecutable("dpkg-query");
  if (dpkg_query.isEmpty()) return {};
  QProcess query;
  query.start(dpkg_query, {"--search", "--", path});
  if (!query.waitForFinished(kQueryTimeoutMs) || query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) {
    query.kill();
    return {};
  }
  // One line a package: "name[:arch][, other]: /the/path".
  const QString answer = QString::fromUtf8(query.readAllStandardOutput()).section('\n', 0, 0);
  const QString suffix = ": " + path;
  if (!answer.endsWith(suffix)) return {};
  // "loupewise:amd64: /usr/bin/loupewise" loses the path, then any further names, then the
  // architecture, which leaves "loupewise".
  return answer.chopped(suffix.size()).section(',', 0, 0).section(':', 0, 0).trimmed();
}

bool installed_by_package(const QString& executable, const PackageOwner& owner) {
  // Cleaning comes first so that "/usr/../opt/app" does not pass the prefix test.
  const QString path = QDir::cleanPath(executable);
  if (!path.startsWith("/usr/")) return false;
  return owner(path) == kPackageName;
}

}  // namespace loupewise::shell
