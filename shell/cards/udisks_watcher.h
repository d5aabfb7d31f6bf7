#pragma once
// Cards found through UDisks2 on the system bus: its object manager's
// InterfacesAdded/InterfacesRemoved and the properties of its objects
// (a file system's MountPoints) changing make it read the objects again. A
// mounted file system whose drive is removable (Removable or
// MediaRemovable), or that is not a system device (HintSystem false), is a
// card. Ejected with Filesystem.Unmount, then Drive.PowerOff (or
// Drive.Eject when the drive cannot be powered off).
#include <QDBusConnection>
#include <QDBusMessage>

#include <map>

#include "cards/card_watcher.h"

namespace loupewise::shell {

// The names of UDisks2 on the bus.
inline constexpr char kUDisksService[] = "org.freedesktop.UDisks2";
namespace udisks {
inline constexpr char kRoot[] = "/org/freedesktop/UDisks2";
inline constexpr char kObjectManager[] = "org.freedesktop.DBus.ObjectManager";
inline constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
inline constexpr char kBlock[] = "org.freedesktop.UDisks2.Block";
inline constexpr char kFilesystem[] = "org.freedesktop.UDisks2.Filesystem";
inline constexpr char kDrive[] = "org.freedesktop.UDisks2.Drive";
}  // namespace udisks

class UDisksWatcher : public CardWatcher {
  Q_OBJECT

 public:
  // Watches UDisks2 on `bus` (the system bus; a private one in tests).
  explicit UDisksWatcher(QDBusConnection bus, QObject* parent = nullptr);

  // Subscribes to the signals and reads the objects.
  void start() override;
  // Reads the objects again (the answer arrives later).
  void refresh() override;
  CardEject eject(const MountedVolume& card) const override;

 private Q_SLOTS:
  void on_bus_signal(const QDBusMessage& message);

 private:
  struct Objects {
    QString block;  // the file system's object
    QString drive;  // its drive's object; empty when it has none
  };
  void read_objects(const QDBusMessage& reply);

  QDBusConnection bus_;
  bool reading_ = false;
  bool read_again_ = false;
  std::map<std::string, Objects> objects_;  // by mount point
};

}  // namespace loupewise::shell
