#include "cards/mount_table_watcher.h"

#include <QFile>
#include <QProcess>

namespace loupewise::shell {

namespace {
constexpr int kLookEveryMs = 2000;
}  // namespace

MountTableWatcher::MountTableWatcher(QString mountinfo, std::vector<std::string> roots, QObject* parent)
    : CardWatcher(parent), mountinfo_(std::move(mountinfo)), roots_(std::move(roots)) {
  timer_.setInterval(kLookEveryMs);
  connect(&timer_, &QTimer::timeout, this, &MountTableWatcher::refresh);
}

void MountTableWatcher::start() {
  refresh();
  timer_.start();
}

void MountTableWatcher::refresh() {
  // The kernel's tables report no size: read to the end.
  QFile file(mountinfo_);
  std::vector<MountedVolume> now;
  if (file.open(QIODevice::ReadOnly)) now = media_mounts(file.readAll().toStdString(), roots_);
  set_cards(std::move(now));
}

CardEject MountTableWatcher::eject(const MountedVolume& card) const {
  return [mount_point = QString::fromStdString(card.mount_point)]() -> std::optional<std::string> {
    QProcess process;
    process.start("umount", {mount_point});
    if (!process.waitForFinished(30'000)) return "could not run umount";
    if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return std::nullopt;
    const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return said.isEmpty() ? std::string("umount failed") : said.toStdString();
  };
}

}  // namespace loupewise::shell
