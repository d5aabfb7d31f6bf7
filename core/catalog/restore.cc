#include "catalog/restore.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string_view>
#include <system_error>
#include <tuple>
#include <vector>

#include "app/clock.h"
#include "app/file_io.h"
#include "app/ids.h"
#include "app/paths.h"
#include "catalog/connection.h"
#include "catalog/migrations.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

// Every SQLite database file begins with these 16 bytes.
constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};

// The companions SQLite keeps beside a database in WAL mode.
constexpr const char* kCompanions[] = {"-wal", "-shm"};

std::string system_text(int error) { return std::error_code(error, std::generic_category()).message(); }

fs::path with_suffix(fs::path path, const char* suffix) {
  path += suffix;
  return path;
}

// Up to the first 16 bytes of the file at `path`.
std::expected<std::string, std::string> first_bytes(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::unexpected(system_text(errno));
  std::string bytes(kSqliteHeader.size(), '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return std::unexpected(system_text(error));
    }
    if (n == 0) break;
    got += std::size_t(n);
  }
  ::close(fd);
  bytes.resize(got);
  return bytes;
}

// The seconds of a backup's name "loupewise-…-{seconds}.db"; none for other names.
std::optional<std::int64_t> backup_seconds(const std::string& name) {
  if (!name.starts_with("loupewise-") || !name.ends_with(".db")) return std::nullopt;
  const std::string_view stem(name.data(), name.size() - 3);
  const auto dash = stem.rfind('-');
  const std::string_view digits = stem.substr(dash + 1);
  std::int64_t seconds = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return seconds;
}

// A free name "loupewise-unreadable-{seconds}[-n].db" in `folder`, free with
// its companions too.
fs::path aside_name(const fs::path& folder) {
  const std::string base = "loupewise-unreadable-" + std::to_string(unix_seconds());
  for (int n = 1;; ++n) {
    const fs::path candidate = folder / (base + (n == 1 ? "" : "-" + std::to_string(n)) + ".db");
    std::error_code ec;
    bool taken = fs::exists(fs::symlink_status(candidate, ec));
    for (const char* suffix : kCompanions) taken = taken || fs::exists(fs::symlink_status(with_suffix(candidate, suffix), ec));
    if (!taken) return candidate;
  }
}

struct Move {
  fs::path from, to;
};

// Renames each of `moves` in order; on a failure puts back those done and
// gives the error.
std::expected<void, std::string> move_all(const std::vector<Move>& moves) {
  for (std::size_t i = 0; i < moves.size(); ++i) {
    std::error_code ec;
    fs::rename(moves[i].from, moves[i].to, ec);
    if (!ec) continue;
    for (std::size_t j = i; j-- > 0;) fs::rename(moves[j].to, moves[j].from, ec);
    return std::unexpected("Cannot move " + path_to_text(moves[i].from) + " aside: " + ec.message());
  }
  return {};
}

}  // namespace

std::expected<CatalogueFile, std::string> inspect_catalogue_file(const fs::path& path) {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (status.type() == fs::file_type::not_found) return CatalogueFile::Missing;
  if (ec) return std::unexpected("Cannot read " + path_to_text(path) + ": " + ec.message());
  if (!fs::is_regular_file(status)) return CatalogueFile::NotADatabase;
  auto bytes = first_bytes(path);
  if (!bytes) return std::unexpected("Cannot read " + path_to_text(path) + ": " + bytes.error());
  if (bytes->empty()) return CatalogueFile::Empty;
  return *bytes == kSqliteHeader ? CatalogueFile::Database : CatalogueFile::NotADatabase;
}

std::optional<fs::path> newest_backup(const fs::path& backups) {
  struct Candidate {
    std::int64_t seconds;
    fs::file_time_type modified;
    fs::path path;
  };
  std::vector<Candidate> candidates;
  std::error_code ec;
  for (fs::directory_iterator it(backups, ec), end; !ec && it != end; it.increment(ec)) {
    const auto seconds = backup_seconds(it->path().filename().string());
    if (!seconds || !it->is_regular_file(ec)) continue;
    auto kind = inspect_catalogue_file(it->path());
    if (!kind || *kind != CatalogueFile::Database) continue;
    candidates.push_back({*seconds, it->last_write_time(ec), it->path()});
  }
  std::ranges::sort(candidates, [](const Candidate& a, const Candidate& b) {
    return std::tie(a.seconds, a.modified) > std::tie(b.seconds, b.modified);
  });
  for (const Candidate& candidate : candidates)
    if (migrates_cleanly(candidate.path)) return candidate.path;
  return std::nullopt;
}

std::expected<std::optional<fs::path>, std::string> restore_backup(const fs::path& app_data_dir,
                                                                   const fs::path& backup) {
  const fs::path folder = data_folder(app_data_dir);
  const fs::path catalogue = database_path(app_data_dir);
  const fs::path temp = folder / (".loupewise.db.restoring-" + new_uuid_v4());
  auto fail = [&temp](std::string error) -> std::unexpected<std::string> {
    std::error_code ignored;
    fs::remove(temp, ignored);
    return std::unexpected("Cannot restore the backup: " + error);
  };

  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail("Cannot create " + path_to_text(folder) + ": " + ec.message());
  fs::copy_file(backup, temp, ec);
  if (ec) return fail("Cannot copy " + path_to_text(backup) + ": " + ec.message());
  if (auto synced = sync_file(temp); !synced) return fail("Cannot write " + path_to_text(temp) + ": " + synced.error());

  std::vector<Move> moves;
  std::optional<fs::path> aside;
  if (fs::exists(fs::symlink_status(catalogue, ec))) {
    aside = aside_name(folder);
    moves.push_back({catalogue, *aside});
    for (const char* suffix : kCompanions)
      if (fs::exists(fs::symlink_status(with_suffix(catalogue, suffix), ec)))
        moves.push_back({with_suffix(catalogue, suffix), with_suffix(*aside, suffix)});
  }
  if (auto moved = move_all(moves); !moved) return fail(moved.error());
  fs::rename(temp, catalogue, ec);
  if (ec) {
    std::error_code ignored;
    for (const auto& move : moves) fs::rename(move.to, move.from, ignored);
    return fail("Cannot put the copy in place: " + ec.message());
  }
  (void)sync_directory(folder);
  return aside;
}

}  // namespace loupewise
