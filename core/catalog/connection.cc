#include "catalog/connection.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "app/logging.h"
#include "app/paths.h"

namespace loupewise {
namespace {
constexpr std::string_view kTarget = "loupewise_lib::db::connection";

constexpr std::string_view kPragmas =
    "PRAGMA journal_mode = WAL;\n"
    "PRAGMA foreign_keys = ON;\n"
    "PRAGMA busy_timeout = 5000;\n"
    "PRAGMA synchronous = NORMAL;";
}  // namespace

std::filesystem::path data_folder(const std::filesystem::path& app_data_dir) { return app_data_dir / "loupewise"; }

std::filesystem::path database_path(const std::filesystem::path& app_data_dir) {
  return data_folder(app_data_dir) / "loupewise.db";
}

std::filesystem::path backups_folder(const std::filesystem::path& app_data_dir) {
  return data_folder(app_data_dir) / "backups";
}

std::expected<sql::Connection, std::string> open_catalogue(const std::filesystem::path& app_data_dir) {
  const auto folder = data_folder(app_data_dir);
  const std::string read_only = "The catalogue folder " + path_to_text(folder) + " is read-only";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec == std::errc::read_only_file_system) return std::unexpected(read_only);
  if (ec) return std::unexpected("Failed to create database directory: " + ec.message());
  // SQLite would open the file read-only without a word and fail later, or
  // serve reads while every rating is refused.
  if (::access(folder.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES)) return std::unexpected(read_only);

  auto path = database_path(app_data_dir);
  log::info(kTarget, "Opening database at: " + path_to_text(path));

  auto conn = sql::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
                                           SQLITE_OPEN_NOMUTEX);
  if (!conn) return std::unexpected("Failed to open database: " + conn.error());

  if (auto ok = sql::exec(conn->get(), kPragmas); !ok)
    return std::unexpected("Failed to configure database PRAGMAs: " + ok.error());

  log::info(kTarget, "Database connection established with WAL mode");
  return std::move(*conn);
}

std::expected<sql::Connection, std::string> open_catalogue_reader(const std::string& path) {
  auto conn = sql::open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
  if (!conn) return std::unexpected("Failed to open database: " + conn.error());
  if (auto ok = sql::exec(conn->get(), kPragmas); !ok)
    return std::unexpected("Failed to configure database PRAGMAs: " + ok.error());
  return std::move(*conn);
}

}  // namespace loupewise
