/*
 * Turns a menu description into Qt menus and reads such menus back. build_menu_bar() clears the
 * bar and has fill() walk the entries recursively, tagging actions with an id or a role as a
 * dynamic property. Those properties are the link between the halves: describe_menu() uses them to
 * tell items apart, and find_item() to locate the one that trigger_menu_item() presses.
 * Activations reach the caller through handlers copied into the connections.
 */
#include "services/native_menu.h"

#include <QAction>
#include <QMenu>

namespace loupewise::shell {
namespace {

constexpr char kIdProperty[] = "loupewiseMenuId";
// menu_test.cc spells this property name out, so the two have to change together.
constexpr char kRoleProperty[] = "loupewiseMenuRole";

// Labels are shown as written: "&" is no mnemonic marker here.
QString label_text(const std::string& label) { return QString::fromStdString(label).replace('&', "&&"); }

// Undoes label_text(): "Photos & Videos" is held as "Photos && Videos" and comes back with one
// "&". A label's own "&&" is held as four and comes back as two.
std::string plain_label(const QString& text) {
  QString label = text;
  return label.replace("&&", "&").toStdString();
}

// The standard items Linux offers, or nothing for the ones it has not.
const char* offered_role(StandardRole role) {
  switch (role) {
    case StandardRole::Hide:
      return "hide";
    case StandardRole::Quit:
      return "quit";
    case StandardRole::HideOthers:
    case StandardRole::ShowAll:
      return nullptr;
  }
  return nullptr;
}

// Drops separators at either end and runs of them.
void tidy_separators(QMenu& menu) {
  QList<QAction*> actions = menu.actions();
  // Separator, A, separator, separator, B, separator becomes A, separator, B, separator in this
  // loop. The flag stays true after a removal, so a longer run also shrinks to its first
  // separator, and a menu of nothing but separators ends up empty.
  bool previous_separator = true;  // also drops a leading one
  for (QAction* action : actions) {
    if (action->isSeparator() && previous_separator) {
      // removeAction() takes the action off the menu without destroying it, hence the delete.
      menu.removeAction(action);
      delete action;
      continue;
    }
    previous_separator = action->isSeparator();
  }
  // Read again because the earlier list still holds pointers to deleted actions. The loop leaves
  // at most one separator at the end, so a single check is enough.
  actions = menu.actions();
  if (!actions.isEmpty() && actions.last()->isSeparator()) {
    QAction* last = actions.last();
    menu.removeAction(last);
    delete last;
  }
}

void fill(QMenu& menu, const std::vector<MenuEntry>& items, const MenuHandlers& handlers) {
  for (const MenuEntry& item : items) {
    switch (item.kind) {
      case MenuEntry::Kind::Separator:
        menu.addSeparator();
        break;
      case MenuEntry::Kind::Submenu:
        // The nested menu is owned by `menu`, so deleting a top-level menu takes its whole subtree
        // along.
        fill(*menu.addMenu(label_text(item.label)), item.items, handlers);
        break;
      case MenuEntry::Kind::Action: {
        QAction* action = menu.addAction(label_text(item.label));
        action->setProperty(kIdProperty, QString::fromStdString(item.id));
        if (item.accelerator) action->setShortcut(QKeySequence(*item.accelerator));
        action->setEnabled(item.enabled);
        // The id and handler are captured by value, since the description and handlers may be gone
        // when the item is clicked.
        QObject::connect(action, &QAction::triggered, action,
                         [on_action = handlers.action, id = item.id] { on_action(id); });
        break;
      }
      case MenuEntry::Kind::Standard: {
        const char* role = offered_role(item.role);
        // Leaves the switch without adding an action. Separators on both sides of the skipped item
        // now touch, which tidy_separators() repairs once the menu is filled.
        if (!role) break;
        QAction* action = menu.addAction(label_text(item.label));
        action->setProperty(kRoleProperty, QString(role));
        const auto& run = item.role == StandardRole::Quit ? handlers.quit : handlers.hide;
        if (item.role == StandardRole::Quit) action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        // `run` is a reference, but capturing it by value copies the std::function it refers to.
        QObject::connect(action, &QAction::triggered, action, [run] { run(); });
        break;
      }
    }
  }
  tidy_separators(menu);
}

Json describe_menu(const QMenu& menu) {
  Json items = Json::array();
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator()) {
      items.push_back(Json{{"kind", "separator"}});
    } else if (const QMenu* submenu = action->menu()) {
      Json entry{{"kind", "submenu"}};
      // Merges the submenu's label and items into the entry that already holds its kind.
      entry.update(describe_menu(*submenu));
      items.push_back(std::move(entry));
    } else if (const QVariant role = action->property(kRoleProperty); role.isValid()) {
      items.push_back(Json{{"kind", "standard"},
                           {"role", role.toString().toStdString()},
                           {"label", plain_label(action->text())},
                           {"accelerator", action->shortcut().toString(QKeySequence::PortableText).toStdString()}});
    } else {
      items.push_back(Json{{"kind", "action"},
                           {"id", action->property(kIdProperty).toString().toStdString()},
                           {"label", plain_label(action->text())},
                           {"accelerator", action->shortcut().toString(QKeySequence::PortableText).toStdString()},
                           {"enabled", action->isEnabled()}});
    }
  }
  return Json{{"label", plain_label(menu.title())}, {"items", std::move(items)}};
}

// Searches depth first and returns disabled items too; the caller checks for that. Ids are unique
// within a parsed description, so the first match is the right one.
QAction* find_item(const QList<QAction*>& actions, const QString& id) {
  for (QAction* action : actions) {
    if (action->property(kIdProperty).toString() == id) return action;
    if (QMenu* submenu = action->menu())
      if (QAction* found = find_item(submenu->actions(), id)) return found;
  }
  return nullptr;
}

}  // namespace

void build_menu_bar(QMenuBar& bar, const MenuDescription& description, const MenuHandlers& handlers) {
  // The old menus go with their actions; clear() alone leaves the menus
  // alive as children of the bar.
  for (QMenu* old : bar.findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) old->deleteLater();
  // Takes the old entries off the bar at once, while their menus live on until deferred deletion
  // runs. find_item() starts from the bar's actions and so no longer reaches them.
  bar.clear();
  for (const MenuEntry& submenu : description.submenus) {
    // QMenuBar::addMenu() does not take ownership of a menu passed to it. The bar as parent does,
    // and lets the next build find this menu among its direct children.
    auto* menu = new QMenu(label_text(submenu.label), &bar);
    fill(*menu, submenu.items, handlers);
    bar.addMenu(menu);
  }
}

Json describe_menu_bar(const QMenuBar& bar) {
  Json submenus = Json::array();
  for (const QAction* action : bar.actions())
    if (const QMenu* menu = action->menu()) submenus.push_back(describe_menu(*menu));
  return Json{{"submenus", std::move(submenus)}};
}

bool trigger_menu_item(QMenuBar& bar, const std::string& id) {
  QAction* action = find_item(bar.actions(), QString::fromStdString(id));
  // Triggering a disabled action would do nothing, so it is reported as false here rather than as
  // a success.
  if (!action || !action->isEnabled()) return false;
  action->trigger();
  return true;
}

}  // namespace loupewise::shell
