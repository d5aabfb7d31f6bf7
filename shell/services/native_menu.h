#pragma once
// Builds the window's menu bar from a checked description and reports
// activations of its action items by id.
//
// The standard items as Linux offers them: "hide" minimises the window (the
// desktop has no hiding of a whole program), "quit" closes the app as the
// window's close button does (with Ctrl+Q), and "hide others" and "show all"
// have no counterpart, so they are left out; separators left next to each
// other, or at either end of a menu, by an item left out are dropped too.
#include <QMenuBar>

#include <functional>
#include <string>

#include "services/menu_description.h"

namespace loupewise::shell {

struct MenuHandlers {
  std::function<void(const std::string& id)> action;  // an action item was activated
  std::function<void()> hide;                          // the standard hide item
  std::function<void()> quit;                          // the standard quit item
};

// Replaces every menu of `bar` with the menus of `description`. GUI thread.
void build_menu_bar(QMenuBar& bar, const MenuDescription& description, const MenuHandlers& handlers);

// The menus of `bar` in the description's form, as built: labels,
// accelerators in portable text ("Ctrl+,"), enabled flags, ids and roles.
// For tests.
Json describe_menu_bar(const QMenuBar& bar);

// Activates the action item `id` of `bar` as a click would; false when the
// bar has no such enabled item. For tests.
bool trigger_menu_item(QMenuBar& bar, const std::string& id);

}  // namespace loupewise::shell
