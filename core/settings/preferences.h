#pragma once
// The user's preferences: one row of app_preferences, imported once from the
// older preferences.json of the app data directory.
#include <expected>
#include <string>

#include "app/host.h"
#include "app/records.h"

namespace loupewise {

class DbState;

// Returns the stored preferences. On a catalogue without the row it imports
// preferences.json from the app data directory (or takes the defaults when
// there is none), stores the row and only then renames the file to
// preferences.json.migrated. A legacy file that cannot be read or parsed stays
// where it is and fails every load until the row exists.
std::expected<AppPreferences, std::string> load_preferences(DbState& db, Host& host);

// Stores `prefs` as the row, creating it if needed. The theme must be
// "light", "dark" or "system"; the language is taken as given.
std::expected<void, std::string> save_preferences(DbState& db, const AppPreferences& prefs);

}  // namespace loupewise
