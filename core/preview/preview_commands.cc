#include "preview/preview_commands.h"

#include "preview/cache_clear.h"
#include "preview/engine.h"
#include "preview/flush.h"
#include "preview/pipeline.h"

namespace loupewise {
namespace {

// Stops the engine it holds when the last command bound with it goes away.
class EngineLease {
 public:
  explicit EngineLease(std::shared_ptr<preview::Engine> engine) : engine_(std::move(engine)) {}
  EngineLease(const EngineLease&) = delete;
  EngineLease& operator=(const EngineLease&) = delete;
  ~EngineLease() { preview::stop_engine(engine_); }

 private:
  std::shared_ptr<preview::Engine> engine_;
};

Outcome start_processing(const Json& args, CommandContext& ctx) {
  start_preview_processing(ctx.host, ctx.db, args["folderId"].get<std::string>(), true);
  return Outcome::success(nullptr);
}

Outcome flush_results(const Json&, CommandContext& ctx) {
  auto engine = preview::current_engine();
  if (!engine) return Outcome::success(0);
  auto flushed = preview::flush_results(ctx.host, ctx.db, engine->results, engine->scheduler.get());
  if (!flushed) return Outcome::failure(flushed.error());
  return Outcome::success(*flushed);
}

Outcome prioritize(const Json& args, CommandContext&) {
  auto engine = preview::current_engine();
  if (engine && engine->scheduler)
    engine->scheduler->prioritize(args["assetId"].get<std::string>(), as_int32(args["priority"]).value_or(4));
  return Outcome::success(nullptr);
}

Outcome clear_cache(const Json&, CommandContext& ctx) {
  auto cleared = preview::clear_preview_cache(ctx.host, ctx.db);
  if (!cleared) return Outcome::failure(cleared.error());
  return Outcome::success(*cleared);
}

Outcome cache_size(const Json&, CommandContext& ctx) {
  auto bytes = preview::preview_cache_size(ctx.host);
  if (!bytes) return Outcome::failure(bytes.error());
  return Outcome::success(*bytes);
}

}  // namespace

void bind_preview_commands(Dispatcher& dispatcher) {
  std::shared_ptr<EngineLease> lease;
  if (auto engine = preview::current_engine(); engine && &engine->host() == &dispatcher.host())
    lease = std::make_shared<EngineLease>(engine);
  auto bind = [&](std::string_view name, Outcome (*handler)(const Json&, CommandContext&)) {
    dispatcher.bind(name, [lease, handler](const Json& args, CommandContext& ctx) { return handler(args, ctx); });
  };
  bind("start_preview_processing", start_processing);
  bind("flush_preview_results", flush_results);
  bind("prioritize_preview", prioritize);
  bind("clear_preview_cache", clear_cache);
  bind("get_preview_cache_size", cache_size);
}

}  // namespace loupewise
