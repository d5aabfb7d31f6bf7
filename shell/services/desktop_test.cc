#include "services/desktop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

#include <future>

#include "qt_test_support.h"
#include "testing/temp_dir_test_support.h"

namespace loupewise::shell {
namespace {

using ::testing::HasSubstr;

// Stands in for the desktop's notification service and file manager and
// records what they were asked.
class FakeDesktop : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Notification {
    QString app, summary, body;
    int timeout;
  };
  std::vector<Notification> notifications;

 public Q_SLOTS:
  uint Notify(const QString& app, uint, const QString&, const QString& summary, const QString& body,
              const QStringList&, const QVariantMap&, int timeout) {
    notifications.push_back({app, summary, body, timeout});
    return uint(notifications.size());
  }
};

class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  std::vector<QStringList> shown;

 public Q_SLOTS:
  void ShowItems(const QStringList& uris, const QString&) { shown.push_back(uris); }
};

// A private session bus for the test, with a client connection (the app's
// side) and a service connection (the desktop's side).
class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::qt_test_app();
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
    const QString config = QString::fromStdString((dir_.path() / "bus.conf").string());
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QString(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/>
  </policy>
</busconfig>
)")
                   .arg(QString::fromStdString(dir_.path().string()))
                   .toUtf8());
    file.close();
    bus_.start(daemon, {"--nofork", "--nopidfile", "--print-address=1", "--config-file=" + config});
    ASSERT_TRUE(bus_.waitForReadyRead(10000)) << "dbus-daemon did not start";
    address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    client_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, "app-side"));
    service_ = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address_, "desktop-side"));
    ASSERT_TRUE(client_->isConnected());
    ASSERT_TRUE(service_->isConnected());
  }

  void TearDown() override {
    client_.reset();
    service_.reset();
    QDBusConnection::disconnectFromBus("app-side");
    QDBusConnection::disconnectFromBus("desktop-side");
    if (bus_.state() != QProcess::NotRunning) {
      bus_.kill();
      bus_.waitForFinished();
    }
  }

  void offer_notifications() {
    ASSERT_TRUE(service_->registerObject("/org/freedesktop/Notifications", &desktop_, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service_->registerService("org.freedesktop.Notifications"));
  }

  void offer_file_manager() {
    ASSERT_TRUE(service_->registerObject("/org/freedesktop/FileManager1", &files_, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service_->registerService("org.freedesktop.FileManager1"));
  }

  // Runs `work` on a worker thread, as commands do, while this thread serves
  // the fake desktop.
  template <typename Work>
  auto on_worker(Work work) {
    auto result = std::async(std::launch::async, work);
    EXPECT_TRUE(
        testing::spin_until([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    return result.get();
  }

  loupewise::testing::TempDir dir_;
  QProcess bus_;
  QString address_;
  std::unique_ptr<QDBusConnection> client_, service_;
  FakeDesktop desktop_;
  FakeFileManager files_;
};

TEST_F(DesktopTest, NotificationsCarryTitleAndBodyWithAnEmptyBodyWhenAbsent) {
  offer_notifications();
  ASSERT_TRUE(on_worker([&] { return send_notification(*client_, "Export complete", "12 photos copied"); }));
  ASSERT_TRUE(on_worker([&] { return send_notification(*client_, "Scan finished", std::nullopt); }));
  ASSERT_EQ(desktop_.notifications.size(), 2u);
  EXPECT_EQ(desktop_.notifications[0].app, "Loupewise");
  EXPECT_EQ(desktop_.notifications[0].summary, "Export complete");
  EXPECT_EQ(desktop_.notifications[0].body, "12 photos copied");
  EXPECT_EQ(desktop_.notifications[0].timeout, -1);
  EXPECT_EQ(desktop_.notifications[1].summary, "Scan finished");
  EXPECT_EQ(desktop_.notifications[1].body, "");
}

TEST_F(DesktopTest, NoNotificationServiceGivesTheDBusError) {
  auto sent = on_worker([&] { return send_notification(*client_, "Hello", std::nullopt); });
  ASSERT_FALSE(sent);
  EXPECT_THAT(sent.error(), HasSubstr("org.freedesktop.Notifications"));
}

TEST_F(DesktopTest, NoBusAtAllGivesAnError) {
  QDBusConnection nowhere =
      QDBusConnection::connectToBus("unix:path=" + QString::fromStdString((dir_.path() / "no-bus").string()), "none");
  auto sent = send_notification(nowhere, "Hello", std::nullopt);
  QDBusConnection::disconnectFromBus("none");
  ASSERT_FALSE(sent);
  EXPECT_FALSE(sent.error().empty());
}

TEST_F(DesktopTest, RevealAsksTheFileManagerWithTheFileUri) {
  offer_file_manager();
  std::vector<std::string> opened;
  auto shown = on_worker([&] {
    return reveal_in_file_manager(*client_, "/photos/day one/IMG_#1.JPG", [&](const std::string& dir) {
      opened.push_back(dir);
      return DesktopResult{};
    });
  });
  ASSERT_TRUE(shown);
  EXPECT_TRUE(opened.empty());
  ASSERT_EQ(files_.shown.size(), 1u);
  EXPECT_EQ(files_.shown[0], QStringList{"file:///photos/day%20one/IMG_%231.JPG"});
}

TEST_F(DesktopTest, RevealWithoutAFileManagerOpensTheContainingFolder) {
  std::vector<std::string> opened;
  auto shown = on_worker([&] {
    return reveal_in_file_manager(*client_, "/photos/day one/IMG_1.JPG", [&](const std::string& dir) {
      opened.push_back(dir);
      return DesktopResult{std::unexpected("no handler")};
    });
  });
  EXPECT_THAT(opened, ::testing::ElementsAre("/photos/day one"));
  ASSERT_FALSE(shown);
  EXPECT_EQ(shown.error(), "no handler");
}

}  // namespace
}  // namespace loupewise::shell

#include "desktop_test.moc"
