#include "proofing/proofing_commands.h"

#include "app/clock.h"
#include "proofing/picks_store.h"
#include "proofing/sync_selections.h"
#include "proofing/upload_folder.h"
#include "proofing/upload_plan.h"
#include "proofing/web_copy.h"
#include "preview/cache.h"

namespace loupewise {
namespace {

using proofing::AccessCode;
using proofing::Failure;
using proofing::FolderLink;
using proofing::Project;
using proofing::ServiceClient;

// The error value of a failed proofing request: its text.
Outcome failed(const Failure& failure) { return Outcome::failure(failure.message); }

ServiceClient client_for(const Json& args, CommandContext& ctx) {
  return ServiceClient(ctx.host, args["language"].is_string() ? args["language"].get<std::string>() : "");
}

const std::string& folder_id_of(const Json& args) { return args["folderId"].get_ref<const std::string&>(); }

FolderLink link_of(const Project& project) { return {project.id, project.slug, project.access_code}; }
FolderLink link_of(const AccessCode& code) { return {code.project_id, code.slug, code.code}; }

// The answer of a command whose outcome the catalogue failed to keep.
Outcome kept(const std::expected<void, std::string>& stored, Json answer) {
  return stored ? Outcome::success(std::move(answer)) : Outcome::failure(stored.error());
}

Outcome folder_project(const Json& args, CommandContext& ctx) {
  auto client = client_for(args, ctx);
  auto project = proofing::find_folder_project(client, folder_id_of(args));
  if (!project) return failed(project.error());
  auto link = *project ? std::optional(link_of(**project)) : std::nullopt;
  return kept(proofing::store_link(ctx.db, folder_id_of(args), link), *project ? to_json(**project) : Json(nullptr));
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
  return kept(proofing::store_link(ctx.db, request.folder_id, link_of(result->code)), to_json(*result));
}

Outcome regenerate_code(const Json& args, CommandContext& ctx) {
  auto client = client_for(args, ctx);
  auto project = proofing::find_folder_project(client, folder_id_of(args));
  if (!project) return failed(project.error());
  if (!*project) return Outcome::failure("PROJECT_NOT_FOUND");
  auto code = proofing::create_access_code(client, (*project)->id);
  if (!code) return failed(code.error());
  return kept(proofing::store_link(ctx.db, folder_id_of(args), link_of(*code)), to_json(*code));
}

// Whether `selection` is a submission the stored picks did not hold yet.
bool newly_submitted(const proofing::Selection& selection, const Json& stored) {
  if (!selection.submitted) return false;
  if (!stored.is_object() || !stored.value("submitted", false)) return true;
  const Json at = stored.value("submittedAt", Json(nullptr));
  return selection.submitted_at && (!at.is_number_integer() || at.get<std::int64_t>() != *selection.submitted_at);
}

Outcome gallery_options(const Json& args, CommandContext& ctx) {
  const Json& expires = args["expiresAt"];
  if (!expires.is_null() && (!expires.is_number_integer() || expires.get<std::int64_t>() <= 0))
    return Outcome::failure("expiresAt must be a time in milliseconds or null");
  if (!args["clientDownload"].is_boolean()) return Outcome::failure("clientDownload must be true or false");
  auto client = client_for(args, ctx);
  auto project = proofing::find_folder_project(client, folder_id_of(args));
  if (!project) return failed(project.error());
  if (!*project) return Outcome::failure("PROJECT_NOT_FOUND");
  proofing::GalleryOptions options{expires.is_null() ? std::nullopt : std::optional(expires.get<std::int64_t>()),
                                   args["clientDownload"].get<bool>()};
  auto updated = proofing::set_gallery_options(client, (*project)->id, options);
  if (!updated) return failed(updated.error());
  return Outcome::success(to_json(*updated));
}

Outcome sync(const Json& args, CommandContext& ctx) {
  auto client = client_for(args, ctx);
  auto before = proofing::read_picks(ctx.db);
  if (!before) return Outcome::failure(before.error());
  auto folders = proofing::sync_selections(client, ctx.host, ctx.db);
  if (!folders) return failed(folders.error());
  for (auto& folder : *folders)
    if (folder.selection)
      folder.new_selection =
          newly_submitted(*folder.selection, (*before)["selections"].value(folder.folder_id, Json(nullptr)));
  const std::string synced_at = catalogue_now() + "Z";
  for (const auto& folder : *folders) {
    if (!folder.lookup_failed) {
      auto link = folder.project ? std::optional(link_of(*folder.project)) : std::nullopt;
      if (auto stored = proofing::store_link(ctx.db, folder.folder_id, link); !stored) return kept(stored, nullptr);
    }
    auto selection = folder.project && folder.selection ? std::optional(to_json(*folder.selection)) : std::nullopt;
    if (auto stored = proofing::store_selection(ctx.db, folder.folder_id, selection, synced_at); !stored)
      return kept(stored, nullptr);
  }
  return Outcome::success(to_json(*folders));
}

Outcome picks(const Json&, CommandContext& ctx) {
  auto read = proofing::read_picks(ctx.db);
  return read ? Outcome::success(std::move(*read)) : Outcome::failure(read.error());
}

Outcome import_picks(const Json& args, CommandContext& ctx) {
  auto stored = proofing::import_picks(ctx.db, args["links"], args["selections"]);
  return stored ? Outcome::success(*stored) : Outcome::failure(stored.error());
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
  dispatcher.bind("proofing_picks", picks);
  dispatcher.bind("proofing_import_picks", import_picks);
  dispatcher.bind("proofing_gallery_options", gallery_options);
}

}  // namespace loupewise
