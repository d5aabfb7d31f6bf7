#include "updater/package_install.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace loupewise::shell {

bool installed_by_package(const QString& executable, const QString& file_list) {
  if (executable.isEmpty()) return false;
  QFile list(file_list);
  if (!list.open(QIODevice::ReadOnly)) return false;
  const QString as_given = QDir::cleanPath(executable);
  const QString resolved = QFileInfo(executable).canonicalFilePath();
  while (!list.atEnd()) {
    const QString listed = QString::fromUtf8(list.readLine()).trimmed();
    if (listed.isEmpty()) continue;
    if (listed == as_given || listed == resolved) return true;
    // A listed path under a symlinked folder (/bin on merged-/usr systems).
    if (!resolved.isEmpty() && QFileInfo(listed).canonicalFilePath() == resolved) return true;
  }
  return false;
}

}  // namespace loupewise::shell
