/*
 * Turns the JSON description of a menu bar into a tree of menu entries, or into one error text
 * that says which part cannot be read. The top-level function hands each submenu to a single
 * reader, which sorts items by their kind and calls itself for nested submenus. Sharing the reader
 * matters because it remembers the action ids met so far. The first fault ends the reading: it is
 * passed up through the levels, gets its prefix at the top, and no partial menu is returned.
 */
#include "services/menu_description.h"

#include <QKeySequence>
#include <QString>

#include <map>
#include <set>

namespace loupewise::shell {
namespace {

// Goes through QString to fold case by character, not by byte. The length is passed because a
// string_view need not end in a NUL.
std::string lower(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toStdString(); }

std::optional<Qt::KeyboardModifier> modifier_named(const std::string& name) {
  // The names here must be in lower case, since parse_accelerator folds what it looks up.
  // "cmdorctrl" is the same modifier as "ctrl", while "cmd" alone is Meta, like "super".
  static const std::map<std::string, Qt::KeyboardModifier> modifiers = {
      {"cmdorctrl", Qt::ControlModifier}, {"commandorcontrol", Qt::ControlModifier},
      {"ctrl", Qt::ControlModifier},      {"control", Qt::ControlModifier},
      {"cmd", Qt::MetaModifier},          {"command", Qt::MetaModifier},
      {"super", Qt::MetaModifier},        {"meta", Qt::MetaModifier},
      {"alt", Qt::AltModifier},           {"option", Qt::AltModifier},
      {"shift", Qt::ShiftModifier},
  };
  const auto found = modifiers.find(name);
  if (found == modifiers.end()) return std::nullopt;
  return found->second;
}

// Tries named keys, then function keys, then a single printable character, and gives nothing when
// none fits.
std::optional<Qt::Key> key_named(const std::string& text) {
  static const std::map<std::string, Qt::Key> keys = {
      {"plus", Qt::Key_Plus},         {"enter", Qt::Key_Return},    {"return", Qt::Key_Return},
      {"escape", Qt::Key_Escape},     {"esc", Qt::Key_Escape},      {"space", Qt::Key_Space},
      {"tab", Qt::Key_Tab},           {"backspace", Qt::Key_Backspace}, {"delete", Qt::Key_Delete},
      {"insert", Qt::Key_Insert},     {"home", Qt::Key_Home},       {"end", Qt::Key_End},
      {"pageup", Qt::Key_PageUp},     {"pagedown", Qt::Key_PageDown}, {"up", Qt::Key_Up},
      {"down", Qt::Key_Down},         {"left", Qt::Key_Left},       {"right", Qt::Key_Right},
  };
  const std::string name = lower(text);
  if (const auto found = keys.find(name); found != keys.end()) return found->second;
  // Needs at least one character after the "f", so a lone "f" goes on to be read as the letter
  // key.
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
    bool digits = false;
    const int number = QString::fromStdString(name.substr(1)).toInt(&digits);
    // Relies on Qt numbering its function keys in sequence: "f12" gives Key_F1 + 11, which is
    // Key_F12. "f25" is out of range and ends up as an unknown key.
    if (digits && number >= 1 && number <= 24) return Qt::Key(Qt::Key_F1 + number - 1);
  }
  const QString character = QString::fromUtf8(text.data(), qsizetype(text.size()));
  // The size counts UTF-16 units, so a character that takes a surrogate pair is not accepted.
  // Space is left out here because it has a name in the table.
  if (character.size() == 1 && character[0].isPrint() && !character[0].isSpace()) {
    // Qt names letter keys by their capital.
    const QKeySequence sequence(character.toUpper());
    if (sequence.count() == 1 && sequence[0].key() != Qt::Key_unknown) return sequence[0].key();
  }
  return std::nullopt;
}

MenuEntry entry_of(MenuEntry::Kind kind, std::string label = {}) {
  MenuEntry entry;
  entry.kind = kind;
  entry.label = std::move(label);
  return entry;
}

// Reads the entries of one description. An instance must not be reused for another, because ids_
// is not cleared and the same ids would then count as repeated.
class Reader {
 public:
  std::expected<MenuEntry, std::string> submenu(const Json& value, const std::string& where) {
    if (!value.is_object()) return std::unexpected(where + " is not an object");
    auto label = label_of(value, where);
    if (!label) return std::unexpected(label.error());
    const auto items = value.find("items");
    // An empty list is accepted and gives a menu without entries; only a missing list or another
    // type is a fault.
    if (items == value.end() || !items->is_array())
      return std::unexpected("The menu \"" + *label + "\" has no list of items");
    MenuEntry menu = entry_of(MenuEntry::Kind::Submenu, *label);
    for (size_t i = 0; i < items->size(); ++i) {
      // Messages count from 1 and name the enclosing menu, so the second entry of File is reported
      // as Item 2 of the menu "File". For a nested submenu this text becomes its own `where`.
      auto entry = item((*items)[i], "Item " + std::to_string(i + 1) + " of the menu \"" + *label + "\"");
      if (!entry) return std::unexpected(entry.error());
      menu.items.push_back(std::move(*entry));
    }
    return menu;
  }

 private:
  std::expected<MenuEntry, std::string> item(const Json& value, const std::string& where) {
    if (!value.is_object()) return std::unexpected(where + " is not an object");
    const auto kind = value.find("kind");
    // A missing kind, or one that is not a text, becomes the empty name, which matches nothing
    // below and ends in the unknown-kind error.
    const std::string name = kind != value.end() && kind->is_string() ? kind->get<std::string>() : "";
    // The one kind that needs no label.
    if (name == "separator") return entry_of(MenuEntry::Kind::Separator);
    if (name == "submenu") return submenu(value, where);
    if (name == "action") return action(value, where);
    if (name == "standard") return standard(value, where);
    return std::unexpected(where + " has an unknown kind: \"" + name + "\"");
  }

  std::expected<MenuEntry, std::string> action(const Json& value, const std::string& where) {
    auto label = label_of(value, where);
    if (!label) return std::unexpected(label.error());
    const auto id = value.find("id");
    if (id == value.end() || !id->is_string() || id->get<std::string>().empty())
      return std::unexpected(where + " (\"" + *label + "\") has no id");
    // Checks and records the id in one step, as insert tells whether it was new. An id recorded
    // for an action that fails further down does no harm, because the whole reading ends there.
    if (!ids_.insert(id->get<std::string>()).second)
      return std::unexpected("The menu item id \"" + id->get<std::string>() + "\" is used twice");
    MenuEntry entry = entry_of(MenuEntry::Kind::Action, *label);
    entry.id = id->get<std::string>();
    // A null counts as absent, here and for the enabled flag below, and leaves the default of the
    // entry. Any other value of the wrong type is a fault.
    if (const auto accelerator = value.find("accelerator"); accelerator != value.end() && !accelerator->is_null()) {
      if (!accelerator->is_string()) return std::unexpected(where + " has an accelerator that is not a text");
      auto keys = parse_accelerator(accelerator->get<std::string>());
      if (!keys) return std::unexpected(where + " (\"" + *label + "\"): " + keys.error());
      entry.accelerator = *keys;
    }
    if (const auto enabled = value.find("enabled"); enabled != value.end() && !enabled->is_null()) {
      if (!enabled->is_boolean()) return std::unexpected(where + " has an enabled flag that is not true or false");
      entry.enabled = enabled->get<bool>();
    }
    return entry;
  }

  std::expected<MenuEntry, std::string> standard(const Json& value, const std::string& where) {
    // Role names are matched exactly, unlike modifier and key names: "hideothers" is not found.
    static const std::map<std::string, StandardRole> roles = {{"hide", StandardRole::Hide},
                                                              {"hideOthers", StandardRole::HideOthers},
                                                              {"showAll", StandardRole::ShowAll},
                                                              {"quit", StandardRole::Quit}};
    auto label = label_of(value, where);
    if (!label) return std::unexpected(label.error());
    const auto role = value.find("role");
    const std::string name = role != value.end() && role->is_string() ? role->get<std::string>() : "";
    const auto found = roles.find(name);
    if (found == roles.end()) return std::unexpected(where + " has an unknown standard role: \"" + name + "\"");
    MenuEntry entry = entry_of(MenuEntry::Kind::Standard, *label);
    entry.role = found->second;
    return entry;
  }

  // Shared by submenus, actions and standard entries. It runs before their other checks, so that
  // later messages can quote the label.
  static std::expected<std::string, std::string> label_of(const Json& value, const std::string& where) {
    const auto label = value.find("label");
    if (label == value.end() || !label->is_string() || label->get<std::string>().empty())
      return std::unexpected(where + " has no label");
    return label->get<std::string>();
  }

  // Action ids met so far at any depth of the description.
  std::set<std::string> ids_;
};

}  // namespace

// Splits off the key, then reads the modifiers from left to right. "Ctrl+Shift+P" leaves the key
// "P" and the rest "Ctrl+Shift", from which the loop takes Ctrl and then Shift. A key without
// modifiers is accepted, and naming a modifier twice changes nothing.
std::expected<QKeyCombination, std::string> parse_accelerator(std::string_view text) {
  const auto fault = [&](const std::string& why) {
    return std::unexpected("cannot read the accelerator \"" + std::string(text) + "\": " + why);
  };
  // The key is what follows the last "+", unless the accelerator ends in
  // "+" ("Ctrl++" is Ctrl and the plus key).
  std::string_view rest = text;
  std::string key;
  if (rest.ends_with("++")) {
    key = "+";
    // Removes the separator together with the key, so "Ctrl++" leaves "Ctrl".
    rest.remove_suffix(2);
  } else if (const size_t plus = rest.rfind('+'); plus == std::string_view::npos) {
    // Without any "+" the whole text is the key, as in "F5".
    key = std::string(rest);
    rest = {};
  } else {
    key = std::string(rest.substr(plus + 1));
    rest = rest.substr(0, plus);
  }
  // Refuses an empty text and one that ends in a single "+", such as "Ctrl+" or a lone "+". The
  // plus key by itself is written "plus".
  if (key.empty()) return fault("no key");

  Qt::KeyboardModifiers modifiers;
  while (!rest.empty()) {
    const size_t plus = rest.find('+');
    // For the last modifier there is no "+" left; npos then makes substr take all that remains,
    // and rest becomes empty below, which ends the loop.
    const std::string name = lower(rest.substr(0, plus));
    auto modifier = modifier_named(name);
    // Quotes the modifier as it was written, not in its lowered form.
    if (!modifier) return fault("unknown modifier \"" + std::string(rest.substr(0, plus)) + "\"");
    modifiers |= *modifier;
    rest = plus == std::string_view::npos ? std::string_view{} : rest.substr(plus + 1);
  }
  // The key still has its written case here; key_named folds it, so "Ctrl+p" and "Ctrl+P" give the
  // same combination.
  const auto code = key_named(key);
  if (!code) return fault("unknown key \"" + key + "\"");
  return QKeyCombination(modifiers, *code);
}

std::expected<MenuDescription, std::string> parse_menu_description(const Json& description) {
  const auto fault = [](const std::string& why) { return std::unexpected("Cannot build the menu: " + why); };
  if (!description.is_object()) return fault("the description is not an object");
  const auto submenus = description.find("submenus");
  if (submenus == description.end() || !submenus->is_array()) return fault("the description has no list of submenus");
  // One reader for all submenus, so that an id used in two different menus is found as well.
  Reader reader;
  MenuDescription menu;
  for (size_t i = 0; i < submenus->size(); ++i) {
    auto submenu = reader.submenu((*submenus)[i], "Submenu " + std::to_string(i + 1));
    if (!submenu) return fault(submenu.error());
    menu.submenus.push_back(std::move(*submenu));
  }
  return menu;
}

}  // namespace loupewise::shell
