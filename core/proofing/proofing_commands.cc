#include "proofing/proofing_commands.h"

#include "proofing/sync_selections.h"
#include "proofing/upload_folder.h"
#include "proofing/upload_plan.h"
#include "proofing/web_copy.h"
#include "preview/cache.h"

namespace loupewise {
namespace {

using proofing::Failure;
using proofing::ServiceClient;

// The error value of a failed proofing request: its text.
Outcome failed(const Failure& failure) { return Outcome::failure(failure.message); }

ServiceClient client_for(const Json& args, CommandContext& ctx) {
  return ServiceClient(ctx.host, args["language"].is_string() ? args["language"].get<std::string>() : "");
}

const std::string& folder_id_of(const Json& args) { return args["folderId"].get_ref<const std::string&>(); }

Outcome folder_project(const Json& args, CommandContext& ctx) {
  auto client = client_for(args, ctx);
  auto project = proofing::find_folder_project(client, folder_id_of(args));
  if (!project) return failed(project.error());
  return Outcome::success(*project ? to_json(**project) : Json(nullptr));
}

Outcome upload_plan(const Json& args, CommandContext& ctx) {
  auto client = client_for(args, ctx);
  auto plan = proofing::plan_upload(client, ctx.db, folder_id_of(args));
  if (!plan) return failed(plan.error());
  return Outcome::success(to_json(*plan));
}

Outcome upload_folder(const Json& args, CommandContext& ctx) {
  auto client = client_for(args, ctx);
  proofing::UploadRequest request{folder_id_of(args), args["projectName"].get<std::string>(),
                                  args["selectionLimit"].get<int>()};
  if (request.selection_limit < 1) request.selection_limit = 1;
  auto result = proofing::upload_folder(client, ctx.host, ctx.db, request);
  if (!result) return failed(result.error());
  return Outcome::success(to_json(*result));
}

Outcome regenerate_code(const Json& args, CommandContext& ctx) {
  auto client = client_for(args, ctx);
  auto project = proofing::find_folder_project(client, folder_id_of(args));
  if (!project) return failed(project.error());
  if (!*project) return Outcome::failure("PROJECT_NOT_FOUND");
  auto code = proofing::create_access_code(client, (*project)->id);
  if (!code) return failed(code.error());
  return Outcome::success(to_json(*code));
}

Outcome sync(const Json& args, CommandContext& ctx) {
  auto client = client_for(args, ctx);
  auto folders = proofing::sync_selections(client, ctx.host, ctx.db);
  if (!folders) return failed(folders.error());
  return Outcome::success(to_json(*folders));
}

Outcome web_copy(const Json& args, CommandContext& ctx) {
  auto client = client_for(args, ctx);
  auto app_data = ctx.host.app_data_dir();
  if (!app_data) return Outcome::failure(app_data.error());
  auto file = proofing::web_copy(client.base_url(), args["url"].get<std::string>(),
                                 preview::cache_root_for(*app_data) / "previews");
  if (!file) return Outcome::failure(file.error());
  return Outcome::success(file->string());
}

}  // namespace

void bind_proofing_commands(Dispatcher& dispatcher) {
  dispatcher.bind("proofing_folder_project", folder_project);
  dispatcher.bind("proofing_upload_plan", upload_plan);
  dispatcher.bind("proofing_upload_folder", upload_folder);
  dispatcher.bind("proofing_regenerate_code", regenerate_code);
  dispatcher.bind("proofing_sync", sync);
  dispatcher.bind("proofing_web_copy", web_copy);
}

}  // namespace loupewise
