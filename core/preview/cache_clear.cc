#include "preview/cache_clear.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "app/logging.h"
#include "catalog/db_state.h"
#include "preview/cache.h"
#include "preview/processing.h"
#include "preview/statements.h"

namespace loupewise::preview {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::preview::cache";

// Calls `visit` with each regular file directly inside `folder`; entries
// that cannot be read are passed over.
template <typename Visit>
void for_each_regular_file(const std::filesystem::path& folder, Visit visit) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code entry_ec;
    if (it->is_regular_file(entry_ec) && !entry_ec) visit(*it);
  }
}

// Deletes the regular files directly inside `folder`; returns how many went.
std::int64_t delete_files_in(const std::filesystem::path& folder) {
  std::int64_t deleted = 0;
  for_each_regular_file(folder, [&](const std::filesystem::directory_entry& file) {
    std::error_code ec;
    if (std::filesystem::remove(file.path(), ec) && !ec) ++deleted;
  });
  return deleted;
}

// The bytes of the regular files directly inside `folder`.
std::int64_t bytes_in(const std::filesystem::path& folder) {
  std::int64_t bytes = 0;
  for_each_regular_file(folder, [&](const std::filesystem::directory_entry& file) {
    std::error_code ec;
    const auto size = file.file_size(ec);
    if (!ec) bytes += static_cast<std::int64_t>(size);
  });
  return bytes;
}

}  // namespace

std::expected<std::int64_t, std::string> preview_cache_size(Host& host) {
  auto app_dir = host.app_data_dir();
  if (!app_dir) return std::unexpected("App data dir error: " + app_dir.error());
  const auto root = cache_root_for(*app_dir);
  std::int64_t bytes = 0;
  for (const char* name : kCacheFolders) bytes += bytes_in(root / name);
  return bytes;
}

std::expected<std::int64_t, std::string> clear_preview_cache(Host& host, DbState& db, Engine* engine) {
  auto app_dir = host.app_data_dir();
  if (!app_dir) return std::unexpected("App data dir error: " + app_dir.error());
  const auto root = cache_root_for(*app_dir);
  std::int64_t cleared = 0;
  for (const char* name : kCacheFolders) cleared += delete_files_in(root / name);
  log::info(kTarget, "Cleared " + std::to_string(cleared) + " cache files");

  {
    auto guard = db.lock();
    if (auto ok = sql::exec(guard.get(), kResetAllPreviews); !ok)
      return std::unexpected("Failed to reset preview paths: " + ok.error());
    // The analysis is made from the previews and goes with them.
    if (auto ok = sql::exec(guard.get(), "DELETE FROM photo_analysis"); !ok)
      return std::unexpected("Failed to reset preview paths: " + ok.error());
  }
  host.emit("preview://cache-cleared", Json{{"cleared", cleared}});

  std::vector<std::string> folders;
  {
    auto guard = db.lock();
    sql::Statement select(guard.get(), "SELECT id FROM library_folders");
    if (!select.ok()) return std::unexpected("Query error: " + select.error());
    auto read_all = sql::for_each_row(select, [&](const sql::Statement& row) { folders.push_back(row.text(0)); });
    if (!read_all) return std::unexpected("Query error: " + read_all.error());
  }
  for (std::size_t i = 0; i < folders.size(); ++i) start_preview_processing(host, db, engine, folders[i], i == 0);
  return cleared;
}

}  // namespace loupewise::preview
