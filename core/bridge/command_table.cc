#include "bridge/command_table.h"

#include <array>

namespace loupewise {
namespace {

using enum ArgType;

// kCommands: every command of commands.json in its order.
#include "command_table.inc"

}  // namespace

std::span<const CommandSpec> command_table() { return kCommands; }

const CommandSpec* find_command(std::string_view name) {
  // A linear scan with an exact, case-sensitive comparison; were a name listed twice, the first
  // row would win.
  for (const auto& spec : kCommands)
    if (spec.name == name) return &spec;
  return nullptr;
}

}  // namespace loupewise
