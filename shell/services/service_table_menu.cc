// menu.set, the drag-and-drop notifications and the test entry points.
#include <QMenuBar>

#include "services/drag_drop.h"
#include "services/native_menu.h"
#include "services/service_table.h"

namespace loupewise::shell {

void add_menu_and_drag_services(ShellServices& services, QMainWindow& window, QWidget& view) {
  services.add("menu.set", [&services, &window](const Json& args, ServiceReply reply) {
    const auto menu = args.find("menu");
    auto description = parse_menu_description(menu == args.end() ? Json() : *menu);
    if (!description) return reply.fail(description.error());
    const MenuHandlers handlers{
        .action = [&services](const std::string& id) { services.notify("menu.action", Json{{"id", id}}); },
        .hide = [&window] { window.showMinimized(); },
        .quit = [&window] { window.close(); },
    };
    build_menu_bar(*window.menuBar(), *description, handlers);
    reply.ok();
  });
  new DragDropRelay(view, [&services](const Json& event) { services.notify("dragDrop", event); });
}

void add_test_services(ShellServices& services, QMainWindow& window, QWidget& view) {
  services.add("test.drag", [&view](const Json& args, ServiceReply reply) {
    auto type = text_arg(args, "type");
    if (!type) return reply.fail(type.error());
    const auto x = as_int32(args.value("x", Json(0))), y = as_int32(args.value("y", Json(0)));
    if (!x || !y) return reply.fail("The arguments `x` and `y` must be whole numbers");
    std::vector<std::string> paths;
    for (const Json& path : args.value("paths", Json::array()))
      if (path.is_string()) paths.push_back(path.get<std::string>());
    if (!simulate_drag_step(view, *type, QPoint(*x, *y), paths)) return reply.fail("Unknown drag step: " + *type);
    reply.ok();
  });
  services.add("test.menu", [&window](const Json&, ServiceReply reply) {
    reply.ok(describe_menu_bar(*window.menuBar()));
  });
  services.add("test.activateMenuItem", [&window](const Json& args, ServiceReply reply) {
    auto id = text_arg(args, "id");
    if (!id) return reply.fail(id.error());
    if (!trigger_menu_item(*window.menuBar(), *id)) return reply.fail("No enabled menu item has the id " + *id);
    reply.ok();
  });
}

}  // namespace loupewise::shell
