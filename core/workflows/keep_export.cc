#include "workflows/keep_export.h"

#include <string>
#include <system_error>
#include <vector>

#include "app/logging.h"
#include "catalog/db_state.h"
#include "library/path_text.h"
#include "library/rows.h"
#include "workflows/reveal.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "loupewise_lib::commands::export_jobs";

// One keep asset as the export reads it.
struct KeepAsset {
  std::string id;
  std::string absolute_path;
  std::string file_name;
};

struct ExportCounts {
  int copied = 0;
  int skipped = 0;
  int total = 0;
};

Json counts_payload(const std::string& folder_id, const ExportCounts& c) {
  return Json{{"folder_id", folder_id}, {"copied", c.copied}, {"skipped", c.skipped}, {"total", c.total}};
}

// Reads the folder's keep assets, in the order the query yields them.
std::expected<std::vector<KeepAsset>, std::string> read_keep_assets(sqlite3* db, const std::string& folder_id) {
  sql::Statement query(db,
                       "SELECT id, absolute_path, file_name, media_type\n"
                       "FROM photo_assets\n"
                       "WHERE folder_id = ?1 AND rating_tag = 'keep'");
  query.bind(1, as_text(folder_id));
  std::vector<KeepAsset> assets;
  for (;;) {
    auto more = query.step();
    if (!more) return std::unexpected(more.error());
    if (!*more) return assets;
    for (int col = 0; col < 3; ++col)
      if (query.is_null(col)) return std::unexpected("Invalid column type Null at index: " + std::to_string(col));
    assets.push_back({query.text(0), query.text(1), query.text(2)});
  }
}

// True when both files can be measured and have the same size.
bool same_size(const fs::path& a, const fs::path& b) {
  std::error_code ea, eb;
  auto size_a = fs::file_size(a, ea);
  auto size_b = fs::file_size(b, eb);
  return !ea && !eb && size_a == size_b;
}

Outcome export_keep_photos(const Json& args, CommandContext& ctx) {
  const std::string folder_id = args["folderId"].get<std::string>();
  const std::string target_dir = args["targetDir"].get<std::string>();
  const fs::path target(target_dir);

  std::error_code ec;
  if (!fs::is_directory(target, ec)) {
    fs::create_directories(target, ec);
    if (ec) return Outcome::failure("Cannot create target dir: " + ec.message());
  }

  auto guard = ctx.db.lock();
  auto assets = read_keep_assets(guard.get(), folder_id);
  if (!assets) return Outcome::failure("Query error: " + assets.error());

  ExportCounts counts;
  counts.total = static_cast<int>(assets->size());
  sql::Statement mark_ready(guard.get(), "UPDATE photo_assets SET preview_status = 'ready' WHERE id = ?1");
  int position = 0;
  for (const KeepAsset& asset : *assets) {
    ++position;
    const fs::path source(asset.absolute_path);
    if (!fs::exists(source, ec)) {
      ++counts.skipped;
      continue;
    }
    fs::path destination = target / asset.file_name;
    if (fs::exists(destination, ec)) {
      // Same name and size: exported before. Another size: written beside it.
      if (same_size(source, destination)) {
        ++counts.skipped;
        continue;
      }
      destination = copy_destination(destination);
    }
    if (fs::copy_file(source, destination, fs::copy_options::overwrite_existing, ec); ec) {
      log::warn(kTarget, "Failed to copy " + asset.absolute_path + ": " + ec.message());
      ++counts.skipped;
    } else {
      ++counts.copied;
      mark_ready.reset();
      mark_ready.bind(1, as_text(asset.id));
      (void)mark_ready.run();
    }
    if (position % 10 == 0) ctx.host.emit("export://progress", counts_payload(folder_id, counts));
  }

  Json completed = counts_payload(folder_id, counts);
  completed["target_dir"] = target_dir;
  ctx.host.emit("export://completed", completed);
  log::info(kTarget, "Export complete: " + std::to_string(counts.copied) + " copied, " +
                         std::to_string(counts.skipped) + " skipped to " + target_dir);
  return Outcome::success(counts.copied);
}

}  // namespace

fs::path copy_destination(const fs::path& destination) {
  const std::string name = destination.filename().native();
  FileNameParts parts = split_file_name(name);
  return destination.parent_path() / (std::string(parts.stem) + "_copy." + std::string(parts.extension.value_or("")));
}

void bind_keep_export_commands(Dispatcher& dispatcher) {
  dispatcher.bind("export_keep_photos", export_keep_photos);
  dispatcher.bind("reveal_in_file_manager", reveal_in_file_manager);
}

}  // namespace loupewise
