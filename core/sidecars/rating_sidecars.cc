#include "sidecars/rating_sidecars.h"

#include <filesystem>
#include <map>

#include "app/clock.h"
#include "app/file_io.h"
#include "app/logging.h"
#include "catalog/db_state.h"
#include "catalog/sidecar_prefs.h"
#include "sidecars/sidecar_files.h"

namespace loupewise::sidecars {
namespace {

namespace fs = std::filesystem;
constexpr std::string_view kTarget = "loupewise_lib::sidecars";

// The rows of `sql` (path, media type, rating) as writes, filtered by media
// type under `prefs`.
std::vector<RatingWrite> writes_from(sql::Statement& q, const XmpSidecarPrefs& prefs) {
  std::vector<RatingWrite> out;
  while (true) {
    auto row = q.step();
    if (!row || !*row) break;
    RatingWrite write{q.text(0), MediaType::Other, rating_tag_or_default(q.text(2))};
    const std::string media = q.text(1);
    if (media == "raw") write.media_type = MediaType::Raw;
    else if (media == "jpeg" && prefs.include_jpeg) write.media_type = MediaType::Jpeg;
    else continue;
    out.push_back(std::move(write));
  }
  return out;
}

Outcome write_folder_sidecars(const Json& args, CommandContext& ctx, Writer& writer) {
  const std::string folder_id = args["folderId"].get<std::string>();
  writer.flush();
  XmpSidecarPrefs prefs;
  std::vector<RatingWrite> writes;
  {
    auto guard = ctx.db.lock();
    prefs = stored_sidecar_prefs(guard.get());
    // The command is asked for: it writes even while sidecars are off.
    sql::Statement q(guard.get(),
                     "SELECT absolute_path, media_type, rating_tag FROM photo_assets\n"
                     "WHERE folder_id = ?1 AND rating_tag != 'none' ORDER BY absolute_path");
    q.bind(1, std::string_view(folder_id));
    writes = writes_from(q, prefs);
  }
  const std::int64_t total = static_cast<std::int64_t>(writes.size());
  std::int64_t written = 0, failed = 0, done = 0;
  std::map<fs::path, FolderIndex> indexes;
  std::string first_error;
  ctx.host.emit("sidecar://progress", Json{{"folder_id", folder_id}, {"done", 0}, {"total", total}});
  for (const RatingWrite& write : writes) {
    const fs::path file(write.path);
    auto it = indexes.find(file.parent_path());
    if (it == indexes.end()) {
      auto index = index_folder(file.parent_path());
      if (!index) return Outcome::failure("Cannot read folder " + file.parent_path().string() + ": " + index.error());
      it = indexes.emplace(file.parent_path(), std::move(*index)).first;
    }
    if (auto ok = write_rating(file, write.media_type, write.tag, prefs, it->second); ok) {
      ++written;
    } else {
      ++failed;
      if (first_error.empty()) first_error = ok.error();
    }
    if (++done % 10 == 0 || done == total)
      ctx.host.emit("sidecar://progress", Json{{"folder_id", folder_id}, {"done", done}, {"total", total}});
  }
  if (failed > 0) log::warn(kTarget, std::to_string(failed) + " sidecars not written, first: " + first_error);
  log::info(kTarget, "Folder sidecars written: " + std::to_string(written) + " of " + std::to_string(total));
  Json answer{{"written", written}, {"failed", failed}};
  if (!first_error.empty()) answer["first_error"] = first_error;
  return Outcome::success(answer);
}

}  // namespace

std::vector<RatingWrite> rating_writes(sqlite3* db, const std::vector<std::string>& asset_ids,
                                       const XmpSidecarPrefs& prefs) {
  if (!prefs.enabled || asset_ids.empty()) return {};
  Json ids = Json::array();
  for (const std::string& id : asset_ids) ids.push_back(id);
  const std::string id_list = json_text(ids);
  sql::Statement q(db,
                   "SELECT absolute_path, media_type, rating_tag FROM photo_assets\n"
                   "WHERE id IN (SELECT value FROM json_each(?1))");
  q.bind(1, std::string_view(id_list));
  return writes_from(q, prefs);
}

std::int64_t take_sidecar_ratings(DbState& db, const std::string& folder_id, const fs::path& root) {
  auto index = index_folder(root);
  if (!index || index->xmp_names.empty()) return 0;
  struct Unrated {
    std::string id;
    std::string path;
    MediaType media_type;
  };
  std::vector<Unrated> unrated;
  XmpSidecarPrefs prefs;
  {
    auto guard = db.lock();
    prefs = stored_sidecar_prefs(guard.get());
    sql::Statement q(guard.get(),
                     "SELECT id, absolute_path, media_type FROM photo_assets\n"
                     "WHERE folder_id = ?1 AND rating_tag = 'none' AND rated_here = 0 AND media_type != 'other'");
    q.bind(1, std::string_view(folder_id));
    while (true) {
      auto row = q.step();
      if (!row || !*row) break;
      unrated.push_back({q.text(0), q.text(1), q.text(2) == "raw" ? MediaType::Raw : MediaType::Jpeg});
    }
  }
  std::vector<std::pair<std::string, RatingTag>> found;
  for (const Unrated& asset : unrated) {
    auto tag = read_rating(fs::path(asset.path), asset.media_type, prefs, *index);
    if (!tag) log::warn(kTarget, "Sidecar passed by: " + tag.error());
    else if (*tag != RatingTag::None) found.emplace_back(asset.id, *tag);
  }
  if (found.empty()) return 0;

  auto guard = db.lock();
  sql::Transaction transaction(guard.get());
  if (!transaction.begun()) return 0;
  const std::string now = catalogue_now();
  sql::Statement update(guard.get(),
                        "UPDATE photo_assets SET rating_tag = ?1, updated_at = ?2\n"
                        "WHERE id = ?3 AND rating_tag = 'none' AND rated_here = 0");
  std::int64_t taken = 0;
  for (const auto& [id, tag] : found) {
    update.reset();
    update.bind(1, to_text(tag)).bind(2, std::string_view(now)).bind(3, std::string_view(id));
    if (auto ok = update.run(); !ok) {
      log::warn(kTarget, "Sidecar rating not stored: " + ok.error());
      continue;
    }
    taken += sqlite3_changes(guard.get());
  }
  sql::Statement recount(guard.get(),
                         "UPDATE library_folders SET processed_count = (SELECT COUNT(*) FROM photo_assets\n"
                         "WHERE folder_id = ?1 AND rating_tag != 'none') WHERE id = ?1");
  recount.bind(1, std::string_view(folder_id));
  if (auto ok = recount.run(); !ok) log::warn(kTarget, "Processed count not refreshed: " + ok.error());
  if (auto ok = transaction.commit(); !ok) {
    log::warn(kTarget, "Sidecar ratings not stored: " + ok.error());
    return 0;
  }
  log::info(kTarget, std::to_string(taken) + " ratings taken from sidecars");
  return taken;
}

void bind_sidecar_commands(Dispatcher& dispatcher, Writer& writer) {
  dispatcher.bind("write_folder_sidecars",
                  [&writer](const Json& args, CommandContext& ctx) { return write_folder_sidecars(args, ctx, writer); });
}

}  // namespace loupewise::sidecars
