#pragma once
// The native menu as the page describes it: top-level submenus holding
// action items (with an id, a label and an optional accelerator such as
// "CmdOrCtrl+,"), separators, the standard items of the desktop (hide, hide
// others, show all, quit) and nested submenus. Reading a description checks
// all of it, so that building the menu from it cannot fail half-way.
#include <QKeyCombination>

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/json.h"

namespace loupewise::shell {

enum class StandardRole { Hide, HideOthers, ShowAll, Quit };

struct MenuEntry {
  enum class Kind { Action, Separator, Standard, Submenu };
  Kind kind = Kind::Separator;
  std::string label;                            // all but separators
  std::string id;                               // actions
  std::optional<QKeyCombination> accelerator;   // actions
  bool enabled = true;                          // actions
  StandardRole role = StandardRole::Quit;       // standard items
  std::vector<MenuEntry> items;                 // submenus
};

struct MenuDescription {
  std::vector<MenuEntry> submenus;  // each of kind Submenu
};

// Reads the page's description ({"submenus": [{"label", "items": [...]}]},
// items as {"kind": "action"|"separator"|"standard"|"submenu", ...}). An
// error names the first fault: an unknown kind or role, a missing label or
// id, an id used twice, an accelerator that cannot be read.
std::expected<MenuDescription, std::string> parse_menu_description(const Json& description);

// Reads an accelerator: modifiers and one key joined by "+", such as
// "CmdOrCtrl+," or "Shift+Alt+F5". CmdOrCtrl, CommandOrControl, Ctrl and
// Control are Ctrl here; Cmd, Command, Super and Meta are Meta; Alt and
// Option are Alt; Shift. Keys: a printable character, "Plus", F1 to F24 and
// the named keys Enter, Return, Escape, Esc, Space, Tab, Backspace, Delete,
// Insert, Home, End, PageUp, PageDown, Up, Down, Left, Right. Case is not
// significant.
std::expected<QKeyCombination, std::string> parse_accelerator(std::string_view text);

}  // namespace loupewise::shell
