#pragma once
// The cards (removable volumes) mounted now, from one of two sources: UDisks2
// on the system bus, or the kernel's mount table when UDisks2 is not there.
// `changed` tells when the list differs.
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cards/mount_table.h"

namespace loupewise::shell {

// Ejects one card; the error text when it could not. Runs on any thread.
using CardEject = std::function<std::optional<std::string>()>;

class CardWatcher : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Starts watching; the first look is at once. GUI thread.
  virtual void start() = 0;

  // Looks again now; emits `changed` when the list of cards differs (at once
  // or once the answer arrives).
  virtual void refresh() = 0;

  // What ejects `card` (one of cards()): made on the GUI thread, run on a
  // worker.
  virtual CardEject eject(const MountedVolume& card) const = 0;

  // The cards mounted at the last look.
  const std::vector<MountedVolume>& cards() const { return cards_; }

  // The card mounted at `mount_point`, or null.
  const MountedVolume* find(const std::string& mount_point) const;

 Q_SIGNALS:
  void changed();

 protected:
  // Keeps `now` as the list; emits `changed` when it differs.
  void set_cards(std::vector<MountedVolume> now);

 private:
  std::vector<MountedVolume> cards_;
};

// The UDisks2 watcher on `system_bus` when UDisks2 owns its name there, else
// the mount-table watcher reading `mountinfo` for mounts below `roots`.
std::unique_ptr<CardWatcher> make_card_watcher(const QDBusConnection& system_bus, const QString& mountinfo,
                                               const std::vector<std::string>& roots);

}  // namespace loupewise::shell
