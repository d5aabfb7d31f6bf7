#include "library/folder_scan.h"

#include <algorithm>
#include <optional>
#include <filesystem>
#include <system_error>
#include <tuple>
#include <vector>

#include "app/clock.h"
#include "app/ids.h"
#include "app/logging.h"
#include "app/paths.h"
#include "catalog/db_state.h"
#include "library/folder_walk.h"
#include "library/path_text.h"
#include "library/rating_events.h"
#include "library/ratings.h"
#include "library/rescan.h"
#include "library/rows.h"
#include "library/scan_registry.h"
#include "library/scan_status.h"
#include "preview/cache.h"
#include "preview/processing.h"
#include "preview/scheduler.h"
#include "sidecars/sidecar_rescan.h"

namespace loupewise {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTarget = "loupewise_lib::commands::folder_scan";
constexpr std::string_view kPickerTitle = "Select folder to import";

// One entry of the walk of a supported kind by name.
struct ScannedFile {
  std::string path_text;
  std::uint64_t size = 0;
  MediaType media_type = MediaType::Other;
  std::string modified_text;
  std::string problem;  // why it cannot be read; empty when it can
  bool photo = true;    // false: it only marks a stored row unreadable
};

// A root path without the trailing slashes that do not change the folder
// it names ("/photos/day/" is "/photos/day"; "/" stays).
std::string_view folder_key(std::string_view root) {
  while (root.size() > 1 && root.ends_with('/')) root.remove_suffix(1);
  return root;
}

// The library folder already stored for `root_text` (the oldest when an
// earlier version stored several), if any. The caller holds the lock.
std::expected<std::optional<LibraryFolder>, std::string> find_folder_by_root(sqlite3* db,
                                                                             const std::string& root_text) {
  sql::Statement q(db, std::string(kFolderSelect) + "FROM library_folders ORDER BY created_at, rowid");
  while (true) {
    auto row = q.step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return std::nullopt;
    if (folder_key(q.text(1)) != folder_key(root_text)) continue;
    auto folder = read_folder_row(q);
    if (!folder) return std::unexpected(folder.error());
    return std::optional<LibraryFolder>(std::move(*folder));
  }
}

// Stores `root` as a new library folder in state idle and answers its
// record; the one way a folder enters the library. A folder that is already
// in the library is answered as stored instead: importing it again opens it
// (and the scan that follows brings it up to date) rather than making a
// second entry with ratings of its own. A root whose path is not valid UTF-8
// is refused: the catalogue could only hold a lossy text that names another
// folder or none.
Outcome create_library_folder(CommandContext& ctx, const fs::path& root) {
  auto root_text = catalogue_path_text(root);
  if (!root_text) return Outcome::failure("Cannot import a folder whose path is not valid UTF-8: " +
                                          escaped_utf8(root.native()));
  {
    auto guard = ctx.db.lock();
    auto existing = find_folder_by_root(guard.get(), *root_text);
    if (!existing) return Outcome::failure("Failed to look up folder: " + existing.error());
    if (*existing) {
      log::info(kTarget, "Folder already in the library: " + (*existing)->display_name);
      return Outcome::success(to_json(**existing));
    }
  }
  LibraryFolder folder;
  folder.root_path = std::move(*root_text);
  folder.display_name = std::string(last_component(folder.root_path).value_or(folder.root_path));
  folder.id = new_uuid_v4();
  folder.scan_status = "idle";
  folder.created_at = folder.updated_at = catalogue_now();

  {
    auto guard = ctx.db.lock();
    sql::Statement insert(guard.get(),
                          "INSERT INTO library_folders (id, root_path, display_name, scan_status, total_count, "
                          "processed_count, raw_count, jpeg_count, created_at, updated_at)\n"
                          "VALUES (?1, ?2, ?3, 'idle', 0, 0, 0, 0, ?4, ?4)");
    insert.bind(1, as_text(folder.id))
        .bind(2, as_text(folder.root_path))
        .bind(3, as_text(folder.display_name))
        .bind(4, as_text(folder.created_at));
    if (auto ok = insert.run(); !ok) return Outcome::failure("Failed to create folder entry: " + ok.error());
  }
  log::info(kTarget, "Created library folder: " + folder.display_name);
  return Outcome::success(to_json(folder));
}

Outcome select_library_folder(const Json&, CommandContext& ctx) {
  FolderPick pick = ctx.host.pick_folder(std::string(kPickerTitle));
  if (pick.kind == FolderPick::Kind::Cancelled) return Outcome::success(nullptr);
  if (pick.kind == FolderPick::Kind::NoAnswer) return Outcome::failure("Folder dialog was interrupted");
  return create_library_folder(ctx, fs::path(pick.path));
}

// A folder given by path (a folder dropped onto the window): stored like a
// picked one when it is an existing directory, refused otherwise.
Outcome import_library_folder(const Json& args, CommandContext& ctx) {
  const std::string path = args["path"].get<std::string>();
  std::error_code ec;
  if (!fs::is_directory(fs::path(path), ec)) return Outcome::failure("Not a directory: " + path);
  return create_library_folder(ctx, fs::path(path));
}

// What the walk of a scan collected: the entries of supported kinds in walk
// order, how many otherwise accepted files were left out because their
// names are not valid UTF-8 (no catalogue text could name them exactly), and
// how many files were left out because their type is not supported.
struct Collected {
  std::vector<ScannedFile> files;
  std::int64_t skipped_unreadable_names = 0;
  std::int64_t skipped_unsupported = 0;
};

// Collects the folder's entries of supported kinds, sending progress every
// 10 of them.
// Stops when the cancel flag is seen set before an entry; fails with the
// system's reason when the folder cannot be listed.
std::expected<WalkEnd, std::string> collect_files(Host& host, const std::string& folder_id,
                                                  const std::string& root_text, const CancelFlag& cancel,
                                                  Collected& collected) {
  // Every path text is the root's text, a separator and the file's name.
  const std::string prefix = root_text.ends_with('/') ? root_text : root_text + '/';
  return walk_folder(
      fs::path(root_text), [&] { return !cancel->load(); },
      [&](const WalkedFile& file) {
        if (!is_valid_utf8(file.name)) {
          ++collected.skipped_unreadable_names;
          log::warn(kTarget, "Skipped a file whose name is not valid UTF-8: " + escaped_utf8(prefix) +
                                 escaped_utf8(file.name));
          return;
        }
        std::vector<ScannedFile>& files = collected.files;
        files.push_back({prefix + std::string(file.name), file.size, file.media_type,
                         catalogue_timestamp(std::max<std::int64_t>(file.modified_seconds, 0)),
                         std::string(file.problem), file.photo});
        if (!file.problem.empty())
          log::warn(kTarget, "Cannot read " + files.back().path_text + ": " + std::string(file.problem));
        if (files.size() % 10 == 0) {
          host.emit("scan://progress",
                    Json{{"folder_id", folder_id}, {"processed", files.size()}, {"current_file", file.name}});
        }
      },
      [&] { ++collected.skipped_unsupported; });
}

// The folder's rows after a scan: all of them, the RAW and JPEG ones, and
// those whose file was not found or could not be read.
struct StoredCounts {
  std::int64_t total = 0;
  std::int64_t raw = 0;
  std::int64_t jpeg = 0;
  std::int64_t missing = 0;
  std::int64_t unreadable = 0;
};

// The asset insert of the store phase, prepared once for all files.
class AssetInsert {
 public:
  AssetInsert(sqlite3* db, std::string folder_id, std::string now)
      : statement_(db,
                   "INSERT OR IGNORE INTO photo_assets\n"
                   "(id, folder_id, absolute_path, normalized_path, file_name, extension,\n"
                   "media_type, file_size, modified_at, rating_tag, preview_status,\n"
                   "created_at, updated_at, file_state, file_error)\n"
                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 'none', 'pending', ?10, ?10, ?11, ?12)"),
        folder_id_(std::move(folder_id)),
        now_(std::move(now)) {}

  // Inserts one row per file in order, present or unreadable; stops at the
  // first failure with its text.
  std::expected<void, std::string> run(const std::vector<const ScannedFile*>& files) {
    if (!statement_.ok()) return std::unexpected(statement_.error());
    for (const ScannedFile* entry : files) {
      const ScannedFile& file = *entry;
      std::string_view file_name = last_component(file.path_text).value_or(file.path_text);
      std::string_view extension = split_file_name(file_name).extension.value_or("");
      const std::string id = new_uuid_v4();
      // The exact path text is both stored paths. Every bound text outlives
      // the step; the reset below drops them.
      statement_.bind_borrowed(1, id)
          .bind_borrowed(2, folder_id_)
          .bind_borrowed(3, file.path_text)
          .bind_borrowed(4, file.path_text)
          .bind_borrowed(5, file_name)
          .bind_borrowed(6, extension)
          .bind_borrowed(7, to_text(file.media_type))
          .bind(8, static_cast<std::int64_t>(file.size))
          .bind_borrowed(9, file.modified_text)
          .bind_borrowed(10, now_)
          .bind_borrowed(11, to_text(file.problem.empty() ? FileState::Present : FileState::Unreadable));
      if (!file.problem.empty()) statement_.bind_borrowed(12, file.problem);
      auto ok = statement_.run();
      statement_.reset();
      if (!ok) return std::unexpected(ok.error());
    }
    return {};
  }

 private:
  sql::Statement statement_;
  std::string folder_id_;
  std::string now_;
};

// Turns CHECK constraints off on the connection for its lifetime; the
// statements prepared meanwhile never evaluate them.
class ChecksOff {
 public:
  explicit ChecksOff(sqlite3* db) : db_(db) { (void)sql::exec(db_, "PRAGMA ignore_check_constraints = ON"); }
  ~ChecksOff() { (void)sql::exec(db_, "PRAGMA ignore_check_constraints = OFF"); }
  ChecksOff(const ChecksOff&) = delete;
  ChecksOff& operator=(const ChecksOff&) = delete;

 private:
  sqlite3* db_;
};

// What the store phase wrote: the counts of the folder's rows, and the ids
// of the rows it removed or whose file changed (their cache files are still
// to be deleted).
struct Stored {
  StoredCounts counts;
  std::int64_t added = 0;  // rows inserted for files new to the folder
  std::vector<std::string> stale_cache_ids;
};

// Counts the folder's rows by media type and file state. The caller holds the lock.
std::expected<StoredCounts, std::string> count_rows(sqlite3* db, const std::string& folder_id) {
  sql::Statement q(db,
                   "SELECT COUNT(*), COUNT(*) FILTER (WHERE media_type = 'raw'),\n"
                   "COUNT(*) FILTER (WHERE media_type = 'jpeg'), COUNT(*) FILTER (WHERE file_state = 'missing'),\n"
                   "COUNT(*) FILTER (WHERE file_state = 'unreadable') FROM photo_assets WHERE folder_id = ?1");
  q.bind(1, as_text(folder_id));
  auto row = q.step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::unexpected(std::string(kNoRowsMessage));
  return StoredCounts{q.int64(0), q.int64(1), q.int64(2), q.int64(3), q.int64(4)};
}

// Counts the folder's rows and stores the counts on it, the folder ready:
// the end of a scan (`scan_end`) also drops the status it had before; files
// entered outside a scan leave a running scan's status alone. The caller
// holds the lock.
std::expected<StoredCounts, std::string> store_folder_counts(sqlite3* db, const std::string& folder_id,
                                                             const std::string& now, bool scan_end) {
  auto counts = count_rows(db, folder_id);
  if (!counts) return std::unexpected("Failed to update folder: " + counts.error());
  sql::Statement update(db,
                        "UPDATE library_folders SET scan_status = CASE WHEN ?6 = 0 AND scan_status = 'scanning'\n"
                        "THEN scan_status ELSE 'ready' END,\n"
                        "status_before_scan = CASE WHEN ?6 = 1 THEN NULL ELSE status_before_scan END,\n"
                        "total_count = ?1, raw_count = ?2, jpeg_count = ?3, updated_at = ?4 WHERE id = ?5");
  update.bind(1, counts->total)
      .bind(2, counts->raw)
      .bind(3, counts->jpeg)
      .bind(4, as_text(now))
      .bind(5, as_text(folder_id))
      .bind(6, static_cast<std::int64_t>(scan_end ? 1 : 0));
  if (auto ok = update.run(); !ok) return std::unexpected("Failed to update folder: " + ok.error());
  return *counts;
}

// The store phase, all under one hold of the lock and in one transaction,
// so it is stored whole or not at all: the folder's rows are matched with
// the files found (see rescan.h), rows are inserted for new files, marked
// present, missing or unreadable, sent back to pending for files that
// changed, and extra copies of a path removed; then the folder is set ready
// with the counts of its rows.
std::expected<Stored, std::string> store_files(DbState& db, const std::string& folder_id,
                                               const std::vector<ScannedFile>& files) {
  const std::string now = catalogue_now();
  Stored stored;

  auto guard = db.lock();
  sql::Transaction transaction(guard.get(), sql::Transaction::Kind::Immediate);
  if (!transaction.begun()) return std::unexpected("Failed to insert asset: " + transaction.begun().error());
  auto rows = read_stored_assets(guard.get(), folder_id);
  if (!rows) return std::unexpected("Failed to read stored assets: " + rows.error());
  std::vector<FoundFile> found;
  found.reserve(files.size());
  for (const ScannedFile& file : files)
    found.push_back(
        {file.path_text, static_cast<std::int64_t>(file.size), file.modified_text, file.problem, file.photo});
  RescanPlan plan = plan_rescan(*rows, found);
  std::vector<const ScannedFile*> new_files;
  new_files.reserve(plan.new_files.size());
  for (std::size_t index : plan.new_files) new_files.push_back(&files[index]);

  {
    // Every value the insert stores in a CHECKed column is one of the
    // allowed texts by construction (fixed literals and enum texts).
    // SQLite evaluates each IN-list check by building a small table per
    // row, which more than doubles the cost of an insert, so the insert is
    // prepared with checks off; they are back on before the lock is released.
    ChecksOff checks_off(guard.get());
    AssetInsert insert(guard.get(), folder_id, now);
    if (auto ok = insert.run(new_files); !ok) return std::unexpected("Failed to insert asset: " + ok.error());
  }
  if (auto ok = apply_rescan_plan(guard.get(), plan, found); !ok) return std::unexpected(ok.error());
  stored.added = static_cast<std::int64_t>(new_files.size());
  stored.stale_cache_ids = std::move(plan.duplicate_ids);
  for (auto& change : plan.changed) stored.stale_cache_ids.push_back(std::move(change.first));

  auto counts = store_folder_counts(guard.get(), folder_id, now, /*scan_end=*/true);
  if (!counts) return std::unexpected(counts.error());
  stored.counts = *counts;
  if (auto ok = transaction.commit(); !ok) return std::unexpected("Failed to update folder: " + ok.error());
  return stored;
}

// True when the folder has rows: a scan that finds no photo there is more
// likely looking at an empty mount point than at a folder emptied on purpose.
std::expected<bool, std::string> has_rows(DbState& db, const std::string& folder_id) {
  auto guard = db.lock();
  sql::Statement q(guard.get(), "SELECT EXISTS (SELECT 1 FROM photo_assets WHERE folder_id = ?1)");
  q.bind(1, as_text(folder_id));
  auto row = q.step();
  if (!row) return std::unexpected("Query error: " + row.error());
  return *row && q.int64(0) != 0;
}

// Deletes the cache files of the rows a scan removed or found changed; a
// cache that cannot be located is logged and left as it is.
void delete_stale_cache_files(Host& host, const std::vector<std::string>& ids) {
  if (ids.empty()) return;
  auto app_dir = host.app_data_dir();
  if (!app_dir) {
    log::warn(kTarget, "Stale cache files left in place: " + app_dir.error());
    return;
  }
  std::int64_t deleted = delete_cache_files(preview::cache_root_for(*app_dir), ids);
  log::info(kTarget, std::to_string(ids.size()) + " assets gone or changed (" + std::to_string(deleted) +
                         " cache files deleted)");
}

// The stored root path of the folder; "Folder not found: …" when there is
// none. The caller holds the lock.
std::expected<std::string, std::string> folder_root(sqlite3* db, const std::string& folder_id) {
  sql::Statement q(db, "SELECT root_path FROM library_folders WHERE id = ?1");
  q.bind(1, as_text(folder_id));
  auto row = q.step();
  if (!row) return std::unexpected("Folder not found: " + row.error());
  if (!*row) return std::unexpected("Folder not found: " + std::string(kNoRowsMessage));
  return q.text(0);
}

Outcome start_folder_scan(const Json& args, CommandContext& ctx, sidecars::Writer& writer) {
  const std::string folder_id = args["folderId"].get<std::string>();

  std::string root_text;
  {
    auto guard = ctx.db.lock();
    auto root = folder_root(guard.get(), folder_id);
    if (!root) return Outcome::failure(root.error());
    root_text = std::move(*root);
  }
  std::error_code ec;
  if (!fs::is_directory(fs::path(root_text), ec)) return Outcome::failure("Not a directory: " + root_text);

  CancelFlag cancel = register_scan(folder_id);
  if (auto ok = begin_scan_status(ctx.db, folder_id); !ok) return Outcome::failure(ok.error());
  ctx.host.emit("scan://started", Json{{"folder_id", folder_id}});
  // A scan that ends before its store phase leaves the folder as it was.
  auto end_early = [&](std::string message) {
    if (auto ok = restore_scan_status(ctx.db, folder_id); !ok) log::warn(kTarget, ok.error());
    unregister_scan(folder_id, cancel);
    return message.empty() ? Outcome::success(nullptr) : Outcome::failure(std::move(message));
  };

  Collected collected;
  auto walked = collect_files(ctx.host, folder_id, root_text, cancel, collected);
  if (!walked) {
    // A folder that cannot be listed is not a folder of zero files: the
    // scan fails and the folder is marked so, its earlier rows untouched.
    const std::string message = "Cannot read folder " + root_text + ": " + walked.error();
    log::warn(kTarget, message);
    if (auto ok = fail_scan_status(ctx.db, folder_id); !ok) log::warn(kTarget, ok.error());
    unregister_scan(folder_id, cancel);
    return Outcome::failure(message);
  }
  if (*walked == WalkEnd::Stopped) return end_early("");
  if (collected.files.empty()) {
    // An unmounted card leaves an empty mount point: its rows stay as they are.
    auto stored_rows = has_rows(ctx.db, folder_id);
    if (!stored_rows) return end_early(stored_rows.error());
    if (*stored_rows) {
      const std::string message = "No photos found in " + root_text + ": is the card or drive connected?";
      log::warn(kTarget, message);
      return end_early(message);
    }
  }

  auto stored = store_files(ctx.db, folder_id, collected.files);
  if (!stored) return end_early(stored.error());
  delete_stale_cache_files(ctx.host, stored->stale_cache_ids);
  const StoredCounts& counts = stored->counts;
  const TakenRatings from_sidecars =
      sidecars::reconcile_folder_sidecars(ctx.db, writer, folder_id, fs::path(root_text), take_found_ratings);
  const auto ratings_from_sidecars = std::ranges::count(from_sidecars.taken, true);
  emit_ratings_changed(ctx.host, from_sidecars.changed);
  // The folder is there: sidecar writes it still owes (a card that was out,
  // a crash) go out now.
  writer.resume(folder_id);

  unregister_scan(folder_id, cancel);
  ctx.host.emit("scan://completed", Json{{"folder_id", folder_id},
                                         {"total_count", counts.total},
                                         {"raw_count", counts.raw},
                                         {"jpeg_count", counts.jpeg},
                                         {"added_count", stored->added},
                                         {"missing_count", counts.missing},
                                         {"unreadable_count", counts.unreadable},
                                         {"skipped_unreadable_names", collected.skipped_unreadable_names},
                                         {"skipped_unsupported", collected.skipped_unsupported},
                                         {"ratings_from_sidecars", ratings_from_sidecars}});
  // The preview engine starts on the folder on a thread of its own; the
  // scan does not wait for it.
  preview::queue_preview_processing(ctx.host, ctx.db, ctx.engine, folder_id, /*reset=*/true);
  std::string summary = "Scan complete: " + std::to_string(counts.total) + " files (" + std::to_string(counts.jpeg) +
                        " JPEG, " + std::to_string(counts.raw) + " RAW)";
  if (counts.missing > 0) summary += ", " + std::to_string(counts.missing) + " missing";
  if (counts.unreadable > 0) summary += ", " + std::to_string(counts.unreadable) + " unreadable";
  log::info(kTarget, summary);
  return Outcome::success(nullptr);
}

// The files of `paths` that lie directly in `root_text`, of a supported
// kind and with a valid UTF-8 name, as the walk would have found them.
std::vector<ScannedFile> look_at_landed(const std::string& root_text, const std::vector<std::string>& paths) {
  std::vector<ScannedFile> files;
  const fs::path root = fs::path(std::string(folder_key(root_text)));
  for (const std::string& path_text : paths) {
    const fs::path path(path_text);
    if (path.parent_path() != root || !is_valid_utf8(path_text)) continue;
    auto looked = look_at_file(path);
    if (!looked || !looked->supported || !looked->photo) continue;
    files.push_back({path_text, looked->size, looked->media_type,
                     catalogue_timestamp(std::max<std::int64_t>(looked->modified_seconds, 0)),
                     std::move(looked->problem), true});
  }
  return files;
}

// Enters the files just landed in a folder into the catalogue, one new row
// each (a path already stored keeps its row), and queues their previews
// behind what the page asked for. No walk of the folder, no scan events:
// the scan at the end of the ingest brings the whole folder up to date.
// Answers {"added": new rows, "totalCount": rows of the folder}.
Outcome add_landed_files(const Json& args, CommandContext& ctx) {
  const std::string folder_id = args["folderId"].get<std::string>();
  const auto paths = args["paths"].get<std::vector<std::string>>();
  const std::string now = catalogue_now();
  std::vector<preview::PreviewTask> tasks;
  std::int64_t total = 0;
  std::int64_t added_rows = 0;
  {
    auto guard = ctx.db.lock();
    auto root = folder_root(guard.get(), folder_id);
    if (!root) return Outcome::failure(root.error());
    const std::vector<ScannedFile> files = look_at_landed(*root, paths);

    sql::Transaction transaction(guard.get(), sql::Transaction::Kind::Immediate);
    if (!transaction.begun()) return Outcome::failure("Failed to insert asset: " + transaction.begun().error());
    sql::Statement stored(guard.get(),
                          "SELECT EXISTS (SELECT 1 FROM photo_assets WHERE folder_id = ?1 AND normalized_path = ?2)");
    std::vector<const ScannedFile*> fresh;
    for (const ScannedFile& file : files) {
      stored.bind(1, as_text(folder_id)).bind(2, as_text(file.path_text));
      auto found = stored.step();
      if (!found) return Outcome::failure("Failed to read stored assets: " + found.error());
      const bool known = *found && stored.int64(0) != 0;
      stored.reset();
      if (!known) fresh.push_back(&file);
    }
    {
      ChecksOff checks_off(guard.get());
      AssetInsert insert(guard.get(), folder_id, now);
      if (auto ok = insert.run(fresh); !ok) return Outcome::failure("Failed to insert asset: " + ok.error());
    }
    added_rows = static_cast<std::int64_t>(fresh.size());
    sql::Statement added(guard.get(),
                         "SELECT id, absolute_path, media_type FROM photo_assets\n"
                         "WHERE folder_id = ?1 AND normalized_path = ?2 AND file_state = 'present'");
    for (const ScannedFile* file : fresh) {
      added.bind(1, as_text(folder_id)).bind(2, as_text(file->path_text));
      if (auto found = added.step(); found && *found) tasks.push_back({added.text(0), added.text(1), added.text(2)});
      added.reset();
    }
    auto counts = store_folder_counts(guard.get(), folder_id, now, /*scan_end=*/false);
    if (!counts) return Outcome::failure(counts.error());
    total = counts->total;
    if (auto ok = transaction.commit(); !ok) return Outcome::failure("Failed to update folder: " + ok.error());
  }
  preview::queue_new_previews(ctx.engine, std::move(tasks));
  return Outcome::success(Json{{"added", added_rows}, {"totalCount", total}});
}

Outcome cancel_folder_scan(const Json& args, CommandContext&) {
  request_scan_cancel(args["folderId"].get<std::string>());
  return Outcome::success(nullptr);
}

}  // namespace

void bind_folder_scan_commands(Dispatcher& dispatcher, sidecars::Writer& writer) {
  dispatcher.bind("select_library_folder", select_library_folder);
  dispatcher.bind("import_library_folder", import_library_folder);
  dispatcher.bind("start_folder_scan", [&writer](const Json& args, CommandContext& ctx) {
    return start_folder_scan(args, ctx, writer);
  });
  dispatcher.bind("add_landed_files", add_landed_files);
  dispatcher.bind("cancel_folder_scan", cancel_folder_scan);
}

}  // namespace loupewise
