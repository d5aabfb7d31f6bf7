#pragma once
// Keyboard shortcut bindings: stored in shortcut_bindings, seeded with the
// built-in defaults, edited one binding at a time and resettable. The back
// end stores keys; it never interprets them.
#include <expected>
#include <string>
#include <vector>

#include "app/records.h"

namespace loupewise {

class DbState;

// The built-in bindings in their fixed order: the rows of
// default_shortcuts.json, which the page reads as well.
const std::vector<ShortcutBinding>& default_shortcut_bindings();

// The stored bindings ordered by command id, sort order and id. An empty
// table is seeded and the defaults come back in their built-in order; a
// table lacking some defaults gets them added, stored bindings unchanged.
std::expected<std::vector<ShortcutBinding>, std::string> get_shortcut_bindings(DbState& db);

// Creates or replaces the binding with `binding.id`, storing the texts as
// given. The id, command id and key must not be blank (a key of one space is
// the space bar and is accepted); the scope is checked by the table.
std::expected<void, std::string> set_shortcut_binding(DbState& db, const ShortcutBinding& binding);

// Deletes every binding and stores the defaults; returns them in their
// built-in order.
std::expected<std::vector<ShortcutBinding>, std::string> reset_shortcut_bindings(DbState& db);

}  // namespace loupewise
