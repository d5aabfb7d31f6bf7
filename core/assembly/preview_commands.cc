#include "assembly/preview_commands.h"

#include "preview/cache_clear.h"
#include "preview/engine.h"
#include "preview/flush.h"
#include "preview/processing.h"

namespace loupewise {
namespace {

Outcome start_processing(const Json& args, CommandContext& ctx) {
  preview::start_preview_processing(ctx.host, ctx.db, ctx.engine, args["folderId"].get<std::string>(), true);
  return Outcome::success(nullptr);
}

// The page calls this every second while a folder is open, beside the
// engine's own flush thread; both empty the same buffers.
Outcome flush_results(const Json&, CommandContext& ctx) {
  if (!ctx.engine) return Outcome::success(0);
  auto flushed = preview::flush_results(ctx.host, ctx.db, ctx.engine->results, ctx.engine->scheduler.get(),
                                        ctx.engine->take_found_ratings);
  if (!flushed) return Outcome::failure(flushed.error());
  return Outcome::success(*flushed);
}

Outcome prioritize(const Json& args, CommandContext& ctx) {
  preview::request_preview(ctx.db, ctx.engine, args["assetId"].get<std::string>(),
                           as_int32(args["priority"]).value_or(4));
  return Outcome::success(nullptr);
}

Outcome clear_cache(const Json&, CommandContext& ctx) {
  auto cleared = preview::clear_preview_cache(ctx.host, ctx.db, ctx.engine);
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
  dispatcher.bind("start_preview_processing", start_processing);
  dispatcher.bind("flush_preview_results", flush_results);
  dispatcher.bind("prioritize_preview", prioritize);
  dispatcher.bind("clear_preview_cache", clear_cache);
  dispatcher.bind("get_preview_cache_size", cache_size);
}

}  // namespace loupewise
