#include "cards/udisks_watcher.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>

namespace loupewise::shell {

namespace {

using namespace udisks;
constexpr int kEjectTimeoutMs = 30'000;

using Interfaces = QMap<QString, QVariantMap>;
using ObjectMap = QMap<QString, Interfaces>;

// UDisks2 writes paths as NUL-terminated byte strings.
std::string byte_string(const QByteArray& bytes) {
  std::string text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

// A file system's MountPoints (aay), first one first.
std::vector<std::string> mount_points(const QVariant& value) {
  std::vector<std::string> points;
  if (value.canConvert<QDBusArgument>()) {
    const QDBusArgument arg = value.value<QDBusArgument>();
    arg.beginArray();
    while (!arg.atEnd()) {
      QByteArray point;
      arg >> point;
      points.push_back(byte_string(point));
    }
    arg.endArray();
  } else {
    for (const QByteArray& point : value.value<QByteArrayList>()) points.push_back(byte_string(point));
  }
  std::erase_if(points, [](const std::string& point) { return point.empty(); });
  return points;
}

// GetManagedObjects' answer (a{oa{sa{sv}}}) by object path.
ObjectMap managed_objects(const QDBusMessage& reply) {
  ObjectMap objects;
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return objects;
  const QDBusArgument arg = reply.arguments().first().value<QDBusArgument>();
  arg.beginMap();
  while (!arg.atEnd()) {
    QDBusObjectPath path;
    Interfaces interfaces;
    arg.beginMapEntry();
    arg >> path >> interfaces;
    arg.endMapEntry();
    objects.insert(path.path(), interfaces);
  }
  arg.endMap();
  return objects;
}

std::string last_part(const std::string& path) {
  const auto cut = path.find_last_of('/');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Calls `method` of `interface` on `path` with empty options; the error text
// when it fails.
std::optional<std::string> call(const QDBusConnection& bus, const QString& path, const char* interface, const char* method) {
  QDBusMessage message = QDBusMessage::createMethodCall(kUDisksService, path, interface, method);
  message << QVariantMap{};
  const QDBusMessage reply = bus.call(message, QDBus::Block, kEjectTimeoutMs);
  if (reply.type() == QDBusMessage::ReplyMessage) return std::nullopt;
  return reply.errorMessage().isEmpty() ? reply.errorName().toStdString() : reply.errorMessage().toStdString();
}

}  // namespace

UDisksWatcher::UDisksWatcher(QDBusConnection bus, QObject* parent) : CardWatcher(parent), bus_(std::move(bus)) {}

void UDisksWatcher::start() {
  const char* slot = SLOT(on_bus_signal(QDBusMessage));
  bus_.connect(kUDisksService, kRoot, kObjectManager, "InterfacesAdded", this, slot);
  bus_.connect(kUDisksService, kRoot, kObjectManager, "InterfacesRemoved", this, slot);
  bus_.connect(kUDisksService, QString(), kProperties, "PropertiesChanged", this, slot);
  refresh();
}

void UDisksWatcher::on_bus_signal(const QDBusMessage&) { refresh(); }

void UDisksWatcher::refresh() {
  // One read at a time; signals during a read ask for one more after it.
  if (reading_) {
    read_again_ = true;
    return;
  }
  reading_ = true;
  read_again_ = false;
  const QDBusMessage message = QDBusMessage::createMethodCall(kUDisksService, kRoot, kObjectManager, "GetManagedObjects");
  auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
  connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending] {
    pending->deleteLater();
    reading_ = false;
    read_objects(pending->reply());
    if (read_again_) refresh();
  });
}

void UDisksWatcher::read_objects(const QDBusMessage& reply) {
  // A failed read (UDisks2 went away) is a read of no cards.
  const ObjectMap objects = managed_objects(reply);
  std::vector<MountedVolume> now;
  std::map<std::string, Objects> paths;
  for (auto it = objects.begin(); it != objects.end(); ++it) {
    const Interfaces& interfaces = it.value();
    if (!interfaces.contains(kFilesystem) || !interfaces.contains(kBlock)) continue;
    const std::vector<std::string> points = mount_points(interfaces[kFilesystem].value("MountPoints"));
    if (points.empty()) continue;
    const QVariantMap& block = interfaces[kBlock];
    const QString drive_path = block.value("Drive").value<QDBusObjectPath>().path();
    const QVariantMap drive = objects.value(drive_path).value(kDrive);
    const bool removable = drive.value("Removable").toBool() || drive.value("MediaRemovable").toBool() ||
                           !block.value("HintSystem", true).toBool();
    if (!removable) continue;
    MountedVolume card;
    card.mount_point = points.front();
    card.label = block.value("IdLabel").toString().toStdString();
    if (card.label.empty()) card.label = last_part(card.mount_point);
    card.source = byte_string(block.value("Device").toByteArray());
    card.fs_type = block.value("IdType").toString().toStdString();
    paths[card.mount_point] = {it.key(), objects.contains(drive_path) ? drive_path : QString()};
    now.push_back(std::move(card));
  }
  objects_ = std::move(paths);
  set_cards(std::move(now));
}

CardEject UDisksWatcher::eject(const MountedVolume& card) const {
  const auto found = objects_.find(card.mount_point);
  const Objects objects = found == objects_.end() ? Objects{} : found->second;
  return [bus = bus_, objects]() -> std::optional<std::string> {
    if (objects.block.isEmpty()) return "the card is no longer known to UDisks2";
    if (auto failed = call(bus, objects.block, kFilesystem, "Unmount")) return failed;
    // Unmounted is safe to pull out; powering the drive off is a courtesy.
    if (!objects.drive.isEmpty() && call(bus, objects.drive, kDrive, "PowerOff"))
      (void)call(bus, objects.drive, kDrive, "Eject");
    return std::nullopt;
  };
}

}  // namespace loupewise::shell
