#include "catalog/leftovers.h"

#include <string>
#include <system_error>

#include "app/logging.h"
#include "app/paths.h"
#include "catalog/connection.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "loupewise_lib::db::connection";

// Removes the regular files of `folder` whose name `ours` accepts.
template <typename Ours>
std::int64_t remove_matching(const fs::path& folder, Ours ours) {
  std::int64_t removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!ours(it->path().filename().string())) continue;
    std::error_code file_ec;
    if (!it->is_regular_file(file_ec)) continue;
    if (fs::remove(it->path(), file_ec)) {
      ++removed;
    } else if (file_ec) {
      log::warn(kTarget, "Cannot remove the unfinished file " + path_to_text(it->path()) + ": " + file_ec.message());
    }
  }
  return removed;
}

}  // namespace

std::int64_t remove_temporary_catalogue_files(const fs::path& app_data_dir) {
  std::int64_t removed = remove_matching(backups_folder(app_data_dir), [](const std::string& name) {
    return name.starts_with("loupewise-") && name.find(".db.part-") != std::string::npos;
  });
  removed += remove_matching(data_folder(app_data_dir),
                             [](const std::string& name) { return name.starts_with(".loupewise.db.restoring-"); });
  if (removed > 0) log::info(kTarget, "Removed " + std::to_string(removed) + " unfinished catalogue copies");
  return removed;
}

}  // namespace loupewise
