#include "proofing/upload_folder.h"

#include <algorithm>
#include <deque>
#include <future>

#include "catalog/db_state.h"
#include "catalog/sqlite.h"
#include "proofing/online_photos.h"
#include "proofing/proof_jpeg.h"
#include "proofing/upload_plan.h"

namespace loupewise::proofing {
namespace {

// How many proofs are made ahead of the upload.
constexpr std::size_t kPreparedAhead = 2;

std::expected<std::string, std::string> folder_root(DbState& db, const std::string& folder_id) {
  auto guard = db.lock();
  sql::Statement query(guard.get(), "SELECT root_path FROM library_folders WHERE id = ?1");
  query.bind(1, std::string_view(folder_id));
  auto row = query.step();
  if (!row) return std::unexpected("Query error: " + row.error());
  if (!*row) return std::unexpected("No library folder has the id " + folder_id);
  return query.text(0);
}

void report(Host& host, const std::string& folder_id, int processed, std::size_t total, const std::string& file) {
  host.emit("proofing://upload-progress",
            {{"folder_id", folder_id}, {"processed", processed}, {"total", total}, {"current_file", file}});
}

}  // namespace

Json to_json(const UploadResult& result) {
  Json out = to_json(result.code);
  out["uploaded"] = result.uploaded_names.size();
  out["uploadedNames"] = result.uploaded_names;
  out["alreadyOnline"] = result.already_online;
  out["skipped"] = result.skipped;
  return out;
}

Result<UploadResult> upload_folder(ServiceClient& client, Host& host, DbState& db, const UploadRequest& request) {
  auto root = folder_root(db, request.folder_id);
  if (!root) return std::unexpected(Failure{0, root.error()});
  auto photos = folder_online_photos(db, request.folder_id);
  if (!photos) return std::unexpected(Failure{0, photos.error()});
  if (photos->empty()) return std::unexpected(Failure{0, kNoPreviews});

  auto existing = find_folder_project(client, request.folder_id);
  if (!existing) return std::unexpected(existing.error());
  ProjectFields fields{request.project_name, request.selection_limit, *root, request.folder_id};
  if (fields.name.empty()) fields.name = *existing ? (*existing)->name : request.folder_id;
  auto project = *existing ? update_project(client, (*existing)->id, fields) : create_project(client, fields);
  if (!project) return std::unexpected(project.error());

  UploadResult result;
  if (*existing) {
    auto online = list_photos(client, project->id);
    if (!online) return std::unexpected(online.error());
    const auto before = photos->size();
    std::erase_if(*photos, [&](const OnlinePhoto& photo) { return holds(*online, photo); });
    result.already_online = static_cast<int>(before - photos->size());
    if (photos->empty()) return std::unexpected(Failure{0, kNoPreviews});
  }
  report(host, request.folder_id, 0, photos->size(), "");
  // The next proofs are made, each on a thread of its own, while one uploads;
  // the uploads themselves go one at a time, in order.
  std::deque<std::future<std::expected<std::string, std::string>>> ahead;
  auto prepare = [&](std::size_t index) {
    if (index < photos->size())
      ahead.push_back(std::async(std::launch::async, [path = (*photos)[index].source_path] { return proof_of_file(path); }));
  };
  for (std::size_t i = 0; i < kPreparedAhead; ++i) prepare(i);
  for (std::size_t index = 0; index < photos->size(); ++index) {
    const auto& photo = (*photos)[index];
    auto proof = ahead.front().get();
    ahead.pop_front();
    prepare(index + kPreparedAhead);
    if (!proof) {
      ++result.skipped;
      continue;
    }
    auto sent = upload_photo(client, project->id, {std::move(*proof), photo.file_name, photo.asset_id});
    if (!sent) return std::unexpected(sent.error());
    result.uploaded_names.push_back(photo.file_name);
    report(host, request.folder_id, static_cast<int>(result.uploaded_names.size()), photos->size(), photo.shown_name);
  }
  if (result.uploaded_names.empty()) return std::unexpected(Failure{0, kNoPreviews});

  auto code = create_access_code(client, project->id);
  if (!code) return std::unexpected(code.error());
  result.code = std::move(*code);
  return result;
}

}  // namespace loupewise::proofing
