#include "cards/card_watcher.h"

#include <QFile>

#include <algorithm>

namespace loupewise::shell {

namespace {
constexpr int kLookEveryMs = 2000;

bool same(const std::vector<MountedVolume>& a, const std::vector<MountedVolume>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const MountedVolume& x, const MountedVolume& y) {
    return x.mount_point == y.mount_point && x.source == y.source;
  });
}
}  // namespace

CardWatcher::CardWatcher(QString mountinfo, std::vector<std::string> roots, QObject* parent)
    : QObject(parent), mountinfo_(std::move(mountinfo)), roots_(std::move(roots)) {
  timer_.setInterval(kLookEveryMs);
  connect(&timer_, &QTimer::timeout, this, &CardWatcher::refresh);
}

void CardWatcher::start() {
  refresh();
  timer_.start();
}

void CardWatcher::refresh() {
  // The kernel's tables report no size: read to the end.
  QFile file(mountinfo_);
  std::vector<MountedVolume> now;
  if (file.open(QIODevice::ReadOnly)) now = media_mounts(file.readAll().toStdString(), roots_);
  if (same(now, cards_)) return;
  cards_ = std::move(now);
  Q_EMIT changed();
}

const MountedVolume* CardWatcher::find(const std::string& mount_point) const {
  const auto it = std::find_if(cards_.begin(), cards_.end(), [&](const MountedVolume& card) { return card.mount_point == mount_point; });
  return it == cards_.end() ? nullptr : &*it;
}

}  // namespace loupewise::shell
