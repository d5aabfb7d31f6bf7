#include "settings/settings_commands.h"

#include <type_traits>
#include <vector>

#include "app/records.h"
#include "preview/engine.h"
#include "settings/notifications.h"
#include "settings/preferences.h"
#include "settings/recovery.h"
#include "settings/shortcuts.h"

namespace loupewise {
namespace {

// The handlers receive arguments the dispatcher has already checked against
// the command table, so the record conversions below cannot fail.

template <typename T>
Outcome text_outcome(const std::expected<T, std::string>& result) {
  if (!result) return Outcome::failure(result.error());
  if constexpr (std::is_void_v<T>) {
    return Outcome::success();
  } else {
    return Outcome::success(to_json(*result));
  }
}

template <typename T>
Outcome recovery_outcome(std::expected<T, RecoveryError> result) {
  if (!result) return Outcome::failure(to_json(result.error()));
  if constexpr (std::is_void_v<T>) {
    return Outcome::success();
  } else {
    return Outcome::success(Json(std::move(*result)));
  }
}

Outcome bindings_outcome(const std::expected<std::vector<ShortcutBinding>, std::string>& result) {
  if (!result) return Outcome::failure(result.error());
  Json list = Json::array();
  for (const auto& binding : *result) list.push_back(to_json(binding));
  return Outcome::success(std::move(list));
}

std::optional<std::string> optional_text(const Json& value) {
  if (value.is_null()) return std::nullopt;
  return value.get<std::string>();
}

}  // namespace

void bind_settings_commands(Dispatcher& dispatcher) {
  dispatcher.bind("load_preferences", [](const Json&, CommandContext& ctx) {
    return text_outcome(load_preferences(ctx.db, ctx.host));
  });
  dispatcher.bind("save_preferences", [](const Json& args, CommandContext& ctx) {
    const AppPreferences prefs = preferences_from_json(args["preferences"]).value();
    auto saved = save_preferences(ctx.db, prefs);
    // The cache follows a new limit at once, not only from the next start.
    if (saved && ctx.engine) ctx.engine->apply_cache_limit(prefs.preview_cache_limit_bytes);
    return text_outcome(saved);
  });
  dispatcher.bind("get_shortcut_bindings",
                  [](const Json&, CommandContext& ctx) { return bindings_outcome(get_shortcut_bindings(ctx.db)); });
  dispatcher.bind("set_shortcut_binding", [](const Json& args, CommandContext& ctx) {
    return text_outcome(set_shortcut_binding(ctx.db, binding_from_json(args["binding"]).value()));
  });
  dispatcher.bind("reset_shortcut_bindings",
                  [](const Json&, CommandContext& ctx) { return bindings_outcome(reset_shortcut_bindings(ctx.db)); });
  dispatcher.bind("send_native_notification", [](const Json& args, CommandContext& ctx) {
    return text_outcome(
        send_native_notification(ctx.host, args["title"].get<std::string>(), optional_text(args["body"])));
  });
  dispatcher.bind("save_emergency_data", [](const Json& args, CommandContext& ctx) {
    return recovery_outcome(save_emergency_data(ctx.host, args["filename"].get<std::string>(), args["data"]));
  });
  dispatcher.bind("load_emergency_data", [](const Json& args, CommandContext& ctx) {
    return recovery_outcome(load_emergency_data(ctx.host, args["filename"].get<std::string>()));
  });
  dispatcher.bind("cleanup_old_recovery_files", [](const Json&, CommandContext& ctx) {
    return recovery_outcome(cleanup_old_recovery_files(ctx.host));
  });
}

}  // namespace loupewise
