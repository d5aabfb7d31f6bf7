// cards.list, cards.eject and the "cards.changed" notification.
#include <QProcess>
#include <QStandardPaths>

#include "cards/card_watcher.h"
#include "services/service_table.h"

namespace loupewise::shell {

namespace {

// Runs `program` with `arguments`; the error text when it fails.
std::optional<std::string> run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(30'000)) return "could not run " + program.toStdString();
  if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) return std::nullopt;
  const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
  return said.isEmpty() ? program.toStdString() + " failed" : said.toStdString();
}

// Through UDisks2 (udisksctl) when it is there, so that a user's desktop
// mount can be undone without root, then powered off; else `umount`.
std::optional<std::string> eject(const MountedVolume& card) {
  if (!QStandardPaths::findExecutable("udisksctl").isEmpty() && card.source.starts_with("/dev/")) {
    const QString device = QString::fromStdString(card.source);
    auto failed = run("udisksctl", {"unmount", "--no-user-interaction", "-b", device});
    if (!failed) {
      run("udisksctl", {"power-off", "--no-user-interaction", "-b", device});
      return std::nullopt;
    }
  }
  return run("umount", {QString::fromStdString(card.mount_point)});
}

}  // namespace

void add_card_services(ShellServices& services, CardWatcher& watcher, QThreadPool& pool) {
  services.add("cards.list", [&watcher](const Json&, ServiceReply reply) {
    watcher.refresh();
    Json cards = Json::array();
    for (const MountedVolume& card : watcher.cards())
      cards.push_back({{"path", card.mount_point}, {"label", card.label}, {"device", card.source}});
    reply.ok(std::move(cards));
  });
  services.add("cards.eject", [&watcher, &pool](const Json& args, ServiceReply reply) {
    auto path = text_arg(args, "path");
    if (!path) return reply.fail(path.error());
    const MountedVolume* card = watcher.find(*path);
    if (!card) return reply.fail("No card is mounted at " + *path);
    on_worker(pool, [card = *card](const Json&, ServiceReply reply) {
      if (auto failed = eject(card)) return reply.fail("Cannot eject the card: " + *failed);
      reply.ok();
    })(args, reply);
  });
  QObject::connect(&watcher, &CardWatcher::changed, &services, [&services] { services.notify("cards.changed", Json::object()); });
}

}  // namespace loupewise::shell
