#include "cards/card_watcher.h"

#include <QDBusConnectionInterface>

#include <algorithm>

#include "cards/mount_table_watcher.h"
#include "cards/udisks_watcher.h"

namespace loupewise::shell {

const MountedVolume* CardWatcher::find(const std::string& mount_point) const {
  const auto it = std::find_if(cards_.begin(), cards_.end(), [&](const MountedVolume& card) { return card.mount_point == mount_point; });
  return it == cards_.end() ? nullptr : &*it;
}

void CardWatcher::set_cards(std::vector<MountedVolume> now) {
  const bool same = std::equal(now.begin(), now.end(), cards_.begin(), cards_.end(), [](const MountedVolume& x, const MountedVolume& y) {
    return x.mount_point == y.mount_point && x.source == y.source && x.label == y.label;
  });
  if (same) return;
  cards_ = std::move(now);
  Q_EMIT changed();
}

std::unique_ptr<CardWatcher> make_card_watcher(const QDBusConnection& system_bus, const QString& mountinfo,
                                               const std::vector<std::string>& roots) {
  if (system_bus.isConnected() && system_bus.interface() &&
      system_bus.interface()->isServiceRegistered(QString::fromLatin1(kUDisksService)).value())
    return std::make_unique<UDisksWatcher>(system_bus);
  return std::make_unique<MountTableWatcher>(mountinfo, roots);
}

}  // namespace loupewise::shell
