#pragma once
// The cards (removable volumes) mounted now, found in the mount table and
// looked at again every two seconds; `changed` tells when the list differs.
#include <QObject>
#include <QString>
#include <QTimer>

#include <string>
#include <vector>

#include "cards/mount_table.h"

namespace loupewise::shell {

class CardWatcher : public QObject {
  Q_OBJECT

 public:
  // Reads `mountinfo` for mounts below `roots` (injectable for tests).
  CardWatcher(QString mountinfo, std::vector<std::string> roots, QObject* parent = nullptr);

  // Starts looking every two seconds; the first look is at once. GUI thread.
  void start();

  // Reads the table now; emits `changed` when the list of cards differs.
  void refresh();

  // The cards mounted at the last look, in table order.
  const std::vector<MountedVolume>& cards() const { return cards_; }

  // The card mounted at `mount_point`, or null.
  const MountedVolume* find(const std::string& mount_point) const;

 Q_SIGNALS:
  void changed();

 private:
  QString mountinfo_;
  std::vector<std::string> roots_;
  std::vector<MountedVolume> cards_;
  QTimer timer_;
};

}  // namespace loupewise::shell
