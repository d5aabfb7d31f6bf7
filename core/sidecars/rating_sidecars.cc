#include "sidecars/rating_sidecars.h"

#include "app/logging.h"
#include "catalog/db_state.h"
#include "catalog/sidecar_prefs.h"
#include "sidecars/sidecar_queue.h"

namespace loupewise::sidecars {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::sidecars";

Outcome write_folder_sidecars(const Json& args, CommandContext& ctx, Writer& writer) {
  const std::string folder_id = args["folderId"].get<std::string>();
  std::vector<std::string> ids;
  {
    auto guard = ctx.db.lock();
    sql::Transaction transaction(guard.get());
    auto marked = mark_folder_pending(guard.get(), folder_id, stored_sidecar_prefs(guard.get()));
    if (!marked) return Outcome::failure("Query error: " + marked.error());
    if (auto ok = transaction.commit(); !ok) return Outcome::failure("Commit error: " + ok.error());
    ids = std::move(*marked);
  }
  ctx.host.emit("sidecar://progress", Json{{"folder_id", folder_id}, {"done", 0}, {"total", ids.size()}});
  WriteReport report = writer.write_now(ids, [&](std::int64_t done, std::int64_t total) {
    ctx.host.emit("sidecar://progress", Json{{"folder_id", folder_id}, {"done", done}, {"total", total}});
  });
  if (report.failed > 0)
    log::warn(kTarget, std::to_string(report.failed) + " sidecars not written, first: " + report.first_error);
  log::info(kTarget, "Folder sidecars written: " + std::to_string(report.written) + " of " +
                         std::to_string(report.written + report.failed));
  Json answer{{"written", report.written}, {"failed", report.failed}};
  if (!report.first_error.empty()) answer["first_error"] = report.first_error;
  return Outcome::success(answer);
}

}  // namespace

void bind_sidecar_commands(Dispatcher& dispatcher, Writer& writer) {
  dispatcher.bind("write_folder_sidecars",
                  [&writer](const Json& args, CommandContext& ctx) { return write_folder_sidecars(args, ctx, writer); });
}

}  // namespace loupewise::sidecars
