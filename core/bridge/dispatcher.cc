#include "bridge/dispatcher.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "bridge/command_table.h"
#include "bridge/decode.h"

namespace loupewise {

Dispatcher::Dispatcher(Host& host, std::shared_ptr<DbState> db, preview::Engine* engine)
    : host_(host), db_(std::move(db)), engine_(engine) {}

void Dispatcher::bind(std::string_view name, Handler handler) {
  if (!find_command(name)) {
    std::fprintf(stderr, "A handler is bound to %.*s, which commands.json does not declare\n",
                 static_cast<int>(name.size()), name.data());
    std::abort();
  }
  handlers_[std::string(name)] = std::move(handler);
}

bool Dispatcher::bound(std::string_view name) const { return handlers_.contains(std::string(name)); }

Outcome Dispatcher::invoke(std::string_view name, const Json& args) {
  Outcome out = run(name, args);
  if (out.text) {
    out.value = Json::parse(*out.text);
    out.text.reset();
  }
  return out;
}

TextOutcome Dispatcher::invoke_text(std::string_view name, const Json& args) {
  Outcome out = run(name, args);
  if (out.text) return {out.ok, std::move(*out.text)};
  return {out.ok, json_text(out.value)};
}

Outcome Dispatcher::run(std::string_view name, const Json& args) {
  const CommandSpec* spec = find_command(name);
  if (!spec) return Outcome::failure("Unknown command: " + std::string(name));
  auto decoded = decode_arguments(*spec, args);
  if (!decoded) return Outcome::failure(decoded.error());
  auto it = handlers_.find(std::string(name));
  if (it == handlers_.end()) return Outcome::failure("Command not available yet: " + std::string(name));
  CommandContext ctx{host_, *db_, engine_};
  try {
    return it->second(*decoded, ctx);
  } catch (const std::exception& e) {
    // Handlers report failures as outcomes; this only guards the boundary.
    return Outcome::failure("Internal error in " + std::string(name) + ": " + e.what());
  }
}

}  // namespace loupewise
