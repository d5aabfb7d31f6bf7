#pragma once
// The command table: every command the front end may invoke, with the keys
// and types of its arguments in order. The rows are generated from
// commands.json (command_table.cmake); the handlers are bound by name.
#include <span>
#include <string_view>

namespace loupewise {

enum class ArgType {
  Str,          // JSON string
  OptStr,       // JSON string or null (an absent key is null)
  Path,         // JSON string naming a file or folder: no NUL character
  Int,          // JSON integer within signed 32 bits
  OptInt,       // JSON integer within signed 32 bits or null (an absent key is null)
  StrList,      // array of strings
  OptStrList,   // array of strings or null (an absent key is null)
  PathList,     // array of Path strings
  RatingPairs,  // array of [asset id, rating] string pairs (flags, colour labels)
  StarPairs,    // array of [asset id, stars] pairs, stars a 32-bit integer
  AnyValue,     // any JSON value (an absent key is null)
  Preferences,  // AppPreferences object
  Binding,      // ShortcutBinding object
  Object,       // any JSON object, read by the command itself
};

struct ArgSpec {
  std::string_view key;
  ArgType type;
};

struct CommandSpec {
  std::string_view name;
  std::span<const ArgSpec> args;
  // The three emergency-data commands answer a RecoveryError object.
  bool recovery_errors = false;
};

// All commands, in table order.
std::span<const CommandSpec> command_table();

// The row of `name`, or nullptr when the table has no such command.
const CommandSpec* find_command(std::string_view name);

}  // namespace loupewise
