#include "services/desktop.h"

#include <QDBusMessage>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QVariantMap>

#include "app_config.h"

namespace loupewise::shell {
namespace {

constexpr int kCallTimeoutMs = 5000;

QString local_path(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Sends `call` and waits for the reply; the error is the D-Bus message.
DesktopResult call(const QDBusConnection& bus, const QDBusMessage& call) {
  if (!bus.isConnected()) {
    QString why = bus.lastError().message();
    return std::unexpected(why.isEmpty() ? std::string("Not connected to the D-Bus session bus") : why.toStdString());
  }
  QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
  if (reply.type() == QDBusMessage::ErrorMessage) {
    QString why = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
    return std::unexpected(why.toStdString());
  }
  return {};
}

}  // namespace

DesktopResult send_notification(const QDBusConnection& bus, const std::string& title,
                                const std::optional<std::string>& body) {
  QDBusMessage notify = QDBusMessage::createMethodCall(
      "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify");
  notify << QString(kProductName) << uint(0) << QString() << QString::fromStdString(title)
         << QString::fromStdString(body.value_or(std::string())) << QStringList() << QVariantMap() << qint32(-1);
  return call(bus, notify);
}

DesktopResult open_with_desktop(const std::string& directory) {
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(local_path(directory)))) return {};
  return std::unexpected("No application could open " + directory);
}

DesktopResult reveal_in_file_manager(const QDBusConnection& bus, const std::string& file,
                                     const std::function<DesktopResult(const std::string&)>& open_directory) {
  const QString path = local_path(file);
  QDBusMessage show = QDBusMessage::createMethodCall("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                                     "org.freedesktop.FileManager1", "ShowItems");
  show << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
  if (call(bus, show)) return {};
  return open_directory(QFile::encodeName(QFileInfo(path).absolutePath()).toStdString());
}

}  // namespace loupewise::shell
