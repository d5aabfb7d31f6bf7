// cards.list, cards.eject and the "cards.changed" notification.
#include "cards/card_watcher.h"
#include "services/service_table.h"

namespace loupewise::shell {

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
    on_worker(pool, [eject = watcher.eject(*card)](const Json&, ServiceReply reply) {
      if (auto failed = eject()) return reply.fail("Cannot eject the card: " + *failed);
      reply.ok();
    })(args, reply);
  });
  QObject::connect(&watcher, &CardWatcher::changed, &services, [&services] { services.notify("cards.changed", Json::object()); });
}

}  // namespace loupewise::shell
