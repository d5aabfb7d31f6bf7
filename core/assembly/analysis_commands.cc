#include "assembly/analysis_commands.h"

#include "catalog/db_state.h"
#include "preview/analysis_store.h"

namespace loupewise {
namespace {

// Both read through a reader connection: they never wait for a write.
template <typename Read>
Outcome with_reader(CommandContext& ctx, Read&& read) {
  auto reader = ctx.db.read();
  if (!reader) return Outcome::failure("DB lock error: " + reader.error());
  auto answer = read(reader->get());
  if (!answer) return Outcome::failure("Query error: " + answer.error());
  return Outcome::success(std::move(*answer));
}

Outcome get_photo_analysis(const Json& args, CommandContext& ctx) {
  const std::string asset_id = args["assetId"].get<std::string>();
  return with_reader(ctx, [&](sqlite3* db) { return preview::photo_analysis_json(db, asset_id); });
}

Outcome get_folder_groups(const Json& args, CommandContext& ctx) {
  const std::string folder_id = args["folderId"].get<std::string>();
  return with_reader(ctx, [&](sqlite3* db) {
    return preview::folder_groups_json(db, folder_id, {.gap_seconds = preview::stored_burst_gap(db)});
  });
}

}  // namespace

void bind_analysis_commands(Dispatcher& dispatcher) {
  dispatcher.bind("get_photo_analysis", get_photo_analysis);
  dispatcher.bind("get_folder_groups", get_folder_groups);
}

}  // namespace loupewise
