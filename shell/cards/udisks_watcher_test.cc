// The UDisks2 watcher against a fake UDisks2 on a private bus of its own: a
// dbus-daemon started by the test, and a service in this process answering
// the few calls the watcher makes.
#include "cards/udisks_watcher.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "cards/mount_table_watcher.h"
#include "qt_test_support.h"

using FakeInterfaces = QMap<QString, QVariantMap>;
using FakeObjects = QMap<QDBusObjectPath, FakeInterfaces>;
Q_DECLARE_METATYPE(FakeInterfaces)
Q_DECLARE_METATYPE(FakeObjects)

namespace loupewise::shell {
namespace {

using namespace udisks;

// A bus daemon of the test's own, ended with the test.
class PrivateBus {
 public:
  PrivateBus() {
    daemon_.start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    if (daemon_.waitForStarted(5000) && daemon_.waitForReadyRead(5000))
      address_ = QString::fromLocal8Bit(daemon_.readLine()).trimmed();
  }
  ~PrivateBus() {
    daemon_.kill();
    daemon_.waitForFinished(5000);
  }
  const QString& address() const { return address_; }

 private:
  QProcess daemon_;
  QString address_;
};

// UDisks2's object manager with the objects a test gives it; records the
// methods called on the objects ("<object> <interface>.<method>").
class FakeUDisks : public QDBusVirtualObject {
 public:
  FakeObjects objects;
  QStringList fail;  // methods that answer with an error

  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() == "GetManagedObjects") {
      connection.send(message.createReply(QVariant::fromValue(objects)));
      return true;
    }
    const QString method = message.interface() + "." + message.member();
    {
      std::lock_guard lock(mutex_);
      calls_ << message.path() + " " + method;
    }
    connection.send(fail.contains(method) ? message.createErrorReply("org.freedesktop.UDisks2.Error.DeviceBusy", "Target is busy")
                                          : message.createReply());
    return true;
  }
  QStringList calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  QStringList calls_;
};

QVariantMap drive(bool removable, bool media_removable) {
  return {{"Removable", removable}, {"MediaRemovable", media_removable}, {"CanPowerOff", true}};
}

FakeInterfaces block(const QString& drive_path, bool hint_system, const QByteArrayList& mount_points,
                     const QString& label = "EOS_DIGITAL") {
  return {{kBlock,
           {{"Device", QByteArray("/dev/sdb1", 10)},
            {"Drive", QVariant::fromValue(QDBusObjectPath(drive_path))},
            {"HintSystem", hint_system},
            {"IdLabel", label},
            {"IdType", "exfat"}}},
          {kFilesystem, {{"MountPoints", QVariant::fromValue(mount_points)}}}};
}

class UDisksWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::qt_test_app();
    static const bool registered = [] {
      qDBusRegisterMetaType<FakeInterfaces>();
      qDBusRegisterMetaType<FakeObjects>();
      qDBusRegisterMetaType<QByteArrayList>();
      return true;
    }();
    (void)registered;
    if (bus_.address().isEmpty()) GTEST_SKIP() << "dbus-daemon did not start";
    service_ = QDBusConnection::connectToBus(bus_.address(), "fake-udisks");
    client_ = QDBusConnection::connectToBus(bus_.address(), "watcher");
    ASSERT_TRUE(service_.isConnected() && client_.isConnected());
    ASSERT_TRUE(service_.registerVirtualObject(kRoot, &fake_, QDBusConnection::SubPath));
    ASSERT_TRUE(service_.registerService(kUDisksService));
  }
  void TearDown() override {
    QDBusConnection::disconnectFromBus("fake-udisks");
    QDBusConnection::disconnectFromBus("watcher");
  }

  void add(const QString& path, const FakeInterfaces& interfaces) {
    fake_.objects[QDBusObjectPath(path)] = interfaces;
    QDBusMessage signal = QDBusMessage::createSignal(kRoot, kObjectManager, "InterfacesAdded");
    signal << QVariant::fromValue(QDBusObjectPath(path)) << QVariant::fromValue(interfaces);
    service_.send(signal);
  }
  void remove(const QString& path) {
    const QStringList names = fake_.objects.take(QDBusObjectPath(path)).keys();
    QDBusMessage signal = QDBusMessage::createSignal(kRoot, kObjectManager, "InterfacesRemoved");
    signal << QVariant::fromValue(QDBusObjectPath(path)) << names;
    service_.send(signal);
  }
  void set_mount_points(const QString& path, const QByteArrayList& points) {
    fake_.objects[QDBusObjectPath(path)][kFilesystem]["MountPoints"] = QVariant::fromValue(points);
    QDBusMessage signal = QDBusMessage::createSignal(path, kProperties, "PropertiesChanged");
    signal << QString(kFilesystem) << QVariantMap{{"MountPoints", QVariant::fromValue(points)}} << QStringList{};
    service_.send(signal);
  }
  static std::vector<std::string> mount_points_of(const CardWatcher& watcher) {
    std::vector<std::string> points;
    for (const MountedVolume& card : watcher.cards()) points.push_back(card.mount_point);
    return points;
  }

  PrivateBus bus_;
  FakeUDisks fake_;
  QDBusConnection service_{QString()};
  QDBusConnection client_{QString()};
};

const QString kDrivePath = "/org/freedesktop/UDisks2/drives/Card_Reader";
const QString kBlockPath = "/org/freedesktop/UDisks2/block_devices/sdb1";

TEST_F(UDisksWatcherTest, ACardAppearsWhenMountedAndGoesWhenUnmountedOrRemoved) {
  UDisksWatcher watcher(client_);
  int changes = 0;
  QObject::connect(&watcher, &CardWatcher::changed, [&changes] { ++changes; });
  watcher.start();
  QCoreApplication::processEvents();

  add(kDrivePath, {{kDrive, drive(true, true)}});
  add(kBlockPath, block(kDrivePath, false, {}));
  ASSERT_FALSE(testing::spin_until([&] { return !watcher.cards().empty(); }, 500)) << "a volume not mounted is no card";

  set_mount_points(kBlockPath, {QByteArray("/media/ana/EOS_DIGITAL", 23)});
  ASSERT_TRUE(testing::spin_until([&] { return !watcher.cards().empty(); }));
  const MountedVolume& card = watcher.cards().front();
  EXPECT_EQ(card.mount_point, "/media/ana/EOS_DIGITAL");
  EXPECT_EQ(card.label, "EOS_DIGITAL");
  EXPECT_EQ(card.source, "/dev/sdb1");
  EXPECT_EQ(card.fs_type, "exfat");
  EXPECT_EQ(watcher.find("/media/ana/EOS_DIGITAL"), &card);

  set_mount_points(kBlockPath, {});
  ASSERT_TRUE(testing::spin_until([&] { return watcher.cards().empty(); }));

  set_mount_points(kBlockPath, {QByteArray("/media/ana/EOS_DIGITAL")});
  ASSERT_TRUE(testing::spin_until([&] { return !watcher.cards().empty(); }));
  remove(kBlockPath);
  ASSERT_TRUE(testing::spin_until([&] { return watcher.cards().empty(); }));
  EXPECT_EQ(changes, 4);
}

struct VolumeCase {
  const char* name;
  bool removable;
  bool media_removable;
  bool hint_system;
  bool is_card;
};

class UDisksVolumes : public UDisksWatcherTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(UDisksVolumes, OnlyRemovableMountedVolumesAreCards) {
  const VolumeCase& c = GetParam();
  fake_.objects[QDBusObjectPath(kDrivePath)] = {{kDrive, drive(c.removable, c.media_removable)}};
  fake_.objects[QDBusObjectPath(kBlockPath)] = block(kDrivePath, c.hint_system, {QByteArray("/mnt/volume")});
  // A system disk mounted beside it is never a card.
  fake_.objects[QDBusObjectPath("/org/freedesktop/UDisks2/drives/Disk")] = {{kDrive, drive(false, false)}};
  fake_.objects[QDBusObjectPath("/org/freedesktop/UDisks2/block_devices/sda1")] =
      block("/org/freedesktop/UDisks2/drives/Disk", true, {QByteArray("/")}, "root");
  UDisksWatcher watcher(client_);
  bool changed = false;
  QObject::connect(&watcher, &CardWatcher::changed, [&changed] { changed = true; });
  watcher.start();
  testing::spin_until([&] { return changed; }, c.is_card ? 10000 : 500);
  EXPECT_EQ(mount_points_of(watcher), c.is_card ? std::vector<std::string>{"/mnt/volume"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Drives, UDisksVolumes,
                         ::testing::Values(VolumeCase{"removable_drive", true, false, true, true},
                                           VolumeCase{"removable_media", false, true, true, true},
                                           VolumeCase{"not_a_system_device", false, false, false, true},
                                           VolumeCase{"fixed_system_disk", false, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The ejection runs on a worker while the GUI thread goes on.
std::optional<std::string> eject_on_a_worker(const CardEject& eject) {
  std::optional<std::string> failed;
  bool done = false;
  std::thread worker([&] {
    failed = eject();
    done = true;
  });
  testing::spin_until([&] { return done; });
  worker.join();
  return failed;
}

TEST_F(UDisksWatcherTest, EjectUnmountsThenPowersTheDriveOff) {
  fake_.objects[QDBusObjectPath(kDrivePath)] = {{kDrive, drive(true, true)}};
  fake_.objects[QDBusObjectPath(kBlockPath)] = block(kDrivePath, false, {QByteArray("/media/ana/EOS_DIGITAL")});
  UDisksWatcher watcher(client_);
  watcher.start();
  ASSERT_TRUE(testing::spin_until([&] { return !watcher.cards().empty(); }));

  EXPECT_EQ(eject_on_a_worker(watcher.eject(watcher.cards().front())), std::nullopt);
  EXPECT_EQ(fake_.calls(), QStringList({kBlockPath + " org.freedesktop.UDisks2.Filesystem.Unmount",
                                        kDrivePath + " org.freedesktop.UDisks2.Drive.PowerOff"}));
}

TEST_F(UDisksWatcherTest, ABusyCardIsNotPoweredOffAndSaysWhy) {
  fake_.objects[QDBusObjectPath(kDrivePath)] = {{kDrive, drive(true, true)}};
  fake_.objects[QDBusObjectPath(kBlockPath)] = block(kDrivePath, false, {QByteArray("/media/ana/EOS_DIGITAL")});
  fake_.fail << "org.freedesktop.UDisks2.Filesystem.Unmount";
  UDisksWatcher watcher(client_);
  watcher.start();
  ASSERT_TRUE(testing::spin_until([&] { return !watcher.cards().empty(); }));

  EXPECT_EQ(eject_on_a_worker(watcher.eject(watcher.cards().front())), "Target is busy");
  EXPECT_EQ(fake_.calls(), QStringList({kBlockPath + " org.freedesktop.UDisks2.Filesystem.Unmount"}));
}

TEST_F(UDisksWatcherTest, UDisksIsUsedWhenItOwnsItsNameAndTheMountTableOtherwise) {
  auto with_udisks = make_card_watcher(client_, "/proc/self/mountinfo", default_media_roots());
  EXPECT_NE(dynamic_cast<UDisksWatcher*>(with_udisks.get()), nullptr);

  ASSERT_TRUE(service_.unregisterService(kUDisksService));
  auto without = make_card_watcher(client_, "/proc/self/mountinfo", default_media_roots());
  EXPECT_NE(dynamic_cast<MountTableWatcher*>(without.get()), nullptr);
}

}  // namespace
}  // namespace loupewise::shell
