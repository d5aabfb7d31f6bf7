#pragma once
// Cards found in the mount table, looked at again every two seconds; ejected
// with `umount`.
#include <QTimer>

#include "cards/card_watcher.h"

namespace loupewise::shell {

class MountTableWatcher : public CardWatcher {
  Q_OBJECT

 public:
  // Reads `mountinfo` for mounts below `roots` (injectable for tests).
  MountTableWatcher(QString mountinfo, std::vector<std::string> roots, QObject* parent = nullptr);

  // Looks every two seconds; the first look is at once.
  void start() override;
  // Reads the table now.
  void refresh() override;
  // `umount` of the card's mount point.
  CardEject eject(const MountedVolume& card) const override;

 private:
  QString mountinfo_;
  std::vector<std::string> roots_;
  QTimer timer_;
};

}  // namespace loupewise::shell
