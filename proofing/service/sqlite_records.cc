#include "service/sqlite_records.h"

#include "service/record_columns.h"
#include "service/sqlite_rows.h"
#include "service/sqlite_schema.h"

namespace loupewise::proofing {
namespace {

using namespace sql_rows;

ProjectRecord read_project(const sql::Statement& s) {
  ProjectRecord p;
  p.id = s.text(0);
  p.user_id = s.text(1);
  p.slug = s.text(2);
  p.name = s.text(3);
  p.selection_limit = s.int64(4);
  p.source_folder_path = s.optional_text(5);
  p.source_folder_id = s.optional_text(6);
  p.status = s.text(7);
  p.submitted_at = s.optional_int64(8);
  p.access_code = s.optional_text(9);
  p.access_code_created_at = s.optional_int64(10);
  p.created_at = s.int64(11);
  p.updated_at = s.int64(12);
  p.photo_count = s.int64(13);
  p.expires_at = s.optional_int64(14);
  p.client_download = s.int64(15) != 0;
  return p;
}

PhotoRecord read_photo(const sql::Statement& s) {
  PhotoRecord p;
  p.id = s.text(0);
  p.project_id = s.text(1);
  p.original_file_name = s.text(2);
  p.blob_key = s.text(3);
  p.etag = s.text(4);
  p.byte_size = s.int64(5);
  p.width = static_cast<int>(s.int64(6));
  p.height = static_cast<int>(s.int64(7));
  p.created_at = s.int64(8);
  p.thumbnail_key = s.optional_text(9);
  p.asset_id = s.optional_text(10);
  return p;
}


std::string project_query(std::string_view where) {
  return "SELECT " + std::string(kProjectColumns) + " FROM projects p WHERE " + std::string(where);
}

}  // namespace

Stored<std::unique_ptr<SqliteRecords>> SqliteRecords::open(const std::filesystem::path& path) {
  auto db = sql::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
  if (!db) return std::unexpected(db.error());
  TRY(sql::exec(db->get(), "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; PRAGMA foreign_keys = ON;"));
  TRY(bring_schema_up_to_date(db->get()));
  return std::unique_ptr<SqliteRecords>(new SqliteRecords(std::move(*db)));
}

Stored<bool> SqliteRecords::add_user(const UserRecord& user) {
  std::lock_guard lock(mutex_);
  auto taken = first_row(db_.get(), "SELECT 1 FROM users WHERE email = ?", column0_int, user.email);
  if (!taken) return std::unexpected(taken.error());
  if (*taken) return false;
  TRY(run(db_.get(), "INSERT INTO users (id, email, password_hash) VALUES (?, ?, ?)", user.id, user.email,
          user.password_hash));
  return true;
}

Stored<std::optional<UserRecord>> SqliteRecords::find_user_by_email(const std::string& email) {
  std::lock_guard lock(mutex_);
  return first_row(
      db_.get(), "SELECT id, email, password_hash FROM users WHERE email = ?",
      [](const sql::Statement& s) { return UserRecord{s.text(0), s.text(1), s.text(2)}; }, email);
}

Stored<bool> SqliteRecords::set_password_hash(const std::string& user_id, const std::string& hash) {
  std::lock_guard lock(mutex_);
  sql::Transaction tx(db_.get(), sql::Transaction::Kind::Immediate);
  TRY(tx.begun());
  TRY(run(db_.get(), "UPDATE users SET password_hash = ? WHERE id = ?", hash, user_id));
  if (sqlite3_changes(db_.get()) == 0) return false;
  TRY(run(db_.get(), "DELETE FROM sign_ins WHERE user_id = ?", user_id));
  TRY(tx.commit());
  return true;
}

Stored<std::optional<std::vector<std::string>>> SqliteRecords::remove_user(const std::string& email) {
  std::lock_guard lock(mutex_);
  sql::Transaction tx(db_.get(), sql::Transaction::Kind::Immediate);
  TRY(tx.begun());
  auto id = first_row(db_.get(), "SELECT id FROM users WHERE email = ?", column0_text, email);
  if (!id) return std::unexpected(id.error());
  if (!*id) return std::nullopt;
  auto keys = all_rows(db_.get(),
                       "SELECT blob_key FROM photos WHERE project_id IN (SELECT id FROM projects WHERE user_id = ?1) "
                       "UNION ALL SELECT thumbnail_key FROM photos WHERE thumbnail_key IS NOT NULL AND project_id IN "
                       "(SELECT id FROM projects WHERE user_id = ?1)",
                       column0_text, **id);
  if (!keys) return std::unexpected(keys.error());
  TRY(run(db_.get(), "DELETE FROM users WHERE id = ?", **id));
  TRY(tx.commit());
  return std::optional(std::move(*keys));
}

Stored<void> SqliteRecords::add_sign_in(const std::string& sign_in_id, const std::string& user_id,
                                        const std::string& access_hash, std::int64_t access_expires_at,
                                        const std::string& refresh_hash, std::int64_t refresh_expires_at,
                                        std::int64_t now) {
  std::lock_guard lock(mutex_);
  sql::Transaction tx(db_.get(), sql::Transaction::Kind::Immediate);
  TRY(tx.begun());
  TRY(run(db_.get(), "INSERT INTO sign_ins (id, user_id, created_at) VALUES (?, ?, ?)", sign_in_id, user_id, now));
  TRY(run(db_.get(), "INSERT INTO access_tokens (token_hash, sign_in_id, expires_at) VALUES (?, ?, ?)", access_hash,
          sign_in_id, access_expires_at));
  TRY(run(db_.get(), "INSERT INTO refresh_tokens (token_hash, sign_in_id, expires_at) VALUES (?, ?, ?)",
          refresh_hash, sign_in_id, refresh_expires_at));
  TRY(run(db_.get(), "UPDATE users SET failed_sign_ins = 0, last_sign_in_at = ? WHERE id = ?", now, user_id));
  return tx.commit();
}

Stored<int> SqliteRecords::record_failed_sign_in(const std::string& user_id, std::int64_t now) {
  std::lock_guard lock(mutex_);
  auto failures = first_row(db_.get(),
                            "UPDATE users SET failed_sign_ins = failed_sign_ins + 1, last_failed_sign_in_at = ? "
                            "WHERE id = ? RETURNING failed_sign_ins",
                            column0_int, now, user_id);
  if (!failures) return std::unexpected(failures.error());
  return static_cast<int>(failures->value_or(0));
}

Stored<std::vector<UserSummary>> SqliteRecords::list_users() {
  std::lock_guard lock(mutex_);
  return all_rows(db_.get(),
                  "SELECT email, last_sign_in_at, failed_sign_ins, last_failed_sign_in_at FROM users ORDER BY email",
                  [](const sql::Statement& s) {
                    return UserSummary{s.text(0), s.optional_int64(1), static_cast<int>(s.int64(2)),
                                       s.optional_int64(3)};
                  });
}

Stored<std::optional<AccessTokenRecord>> SqliteRecords::find_access_token(const std::string& access_hash) {
  std::lock_guard lock(mutex_);
  return first_row(
      db_.get(),
      "SELECT s.user_id, s.id, t.expires_at FROM access_tokens t JOIN sign_ins s ON s.id = t.sign_in_id "
      "WHERE t.token_hash = ?",
      [](const sql::Statement& s) { return AccessTokenRecord{s.text(0), s.text(1), s.int64(2)}; }, access_hash);
}

Stored<RefreshRotation> SqliteRecords::rotate_refresh_token(const std::string& old_refresh_hash,
                                                            const std::string& access_hash,
                                                            std::int64_t access_expires_at,
                                                            const std::string& refresh_hash,
                                                            std::int64_t refresh_expires_at, std::int64_t now) {
  struct Row {
    std::string sign_in_id;
    std::string user_id;
    std::int64_t expires_at;
    bool used;
  };
  std::lock_guard lock(mutex_);
  sql::Transaction tx(db_.get(), sql::Transaction::Kind::Immediate);
  TRY(tx.begun());
  auto row = first_row(
      db_.get(),
      "SELECT t.sign_in_id, s.user_id, t.expires_at, t.used_at IS NOT NULL FROM refresh_tokens t "
      "JOIN sign_ins s ON s.id = t.sign_in_id WHERE t.token_hash = ?",
      [](const sql::Statement& s) { return Row{s.text(0), s.text(1), s.int64(2), s.int64(3) != 0}; },
      old_refresh_hash);
  if (!row) return std::unexpected(row.error());
  if (!*row) return RefreshRotation{RefreshOutcome::unknown, {}};
  const Row& found = **row;
  if (found.used) {
    TRY(run(db_.get(), "DELETE FROM sign_ins WHERE id = ?", found.sign_in_id));
    TRY(tx.commit());
    return RefreshRotation{RefreshOutcome::reused, {}};
  }
  if (found.expires_at <= now) return RefreshRotation{RefreshOutcome::expired, {}};
  TRY(run(db_.get(), "UPDATE refresh_tokens SET used_at = ? WHERE token_hash = ?", now, old_refresh_hash));
  TRY(run(db_.get(), "DELETE FROM access_tokens WHERE sign_in_id = ? AND expires_at <= ?", found.sign_in_id, now));
  TRY(run(db_.get(), "DELETE FROM refresh_tokens WHERE sign_in_id = ? AND expires_at <= ?", found.sign_in_id, now));
  TRY(run(db_.get(), "INSERT INTO access_tokens (token_hash, sign_in_id, expires_at) VALUES (?, ?, ?)", access_hash,
          found.sign_in_id, access_expires_at));
  TRY(run(db_.get(), "INSERT INTO refresh_tokens (token_hash, sign_in_id, expires_at) VALUES (?, ?, ?)",
          refresh_hash, found.sign_in_id, refresh_expires_at));
  TRY(tx.commit());
  return RefreshRotation{RefreshOutcome::rotated, found.user_id};
}

Stored<void> SqliteRecords::end_sign_in(const std::string& sign_in_id) {
  std::lock_guard lock(mutex_);
  return run(db_.get(), "DELETE FROM sign_ins WHERE id = ?", sign_in_id);
}

Stored<void> SqliteRecords::insert_project(const ProjectRecord& p) {
  std::lock_guard lock(mutex_);
  return run(db_.get(),
             "INSERT INTO projects (id, user_id, slug, name, selection_limit, source_folder_path, source_folder_id, "
             "status, created_at, updated_at, expires_at, client_download) VALUES (?, ?, ?, ?, ?, ?, ?, 'open', ?, ?, ?, ?)",
             p.id, p.user_id, p.slug, p.name, p.selection_limit, p.source_folder_path, p.source_folder_id,
             p.created_at, p.updated_at, p.expires_at, static_cast<std::int64_t>(p.client_download));
}

Stored<bool> SqliteRecords::update_project(const ProjectRecord& p) {
  std::lock_guard lock(mutex_);
  TRY(run(db_.get(),
          "UPDATE projects SET name = ?, selection_limit = ?, source_folder_path = ?, source_folder_id = ?, "
          "updated_at = ?, expires_at = ?, client_download = ? WHERE id = ?",
          p.name, p.selection_limit, p.source_folder_path, p.source_folder_id, p.updated_at, p.expires_at,
          static_cast<std::int64_t>(p.client_download), p.id));
  return sqlite3_changes(db_.get()) > 0;
}

Stored<std::vector<ProjectRecord>> SqliteRecords::list_projects(const std::string& user_id) {
  std::lock_guard lock(mutex_);
  return all_rows(db_.get(), project_query("p.user_id = ? ORDER BY p.created_at, p.rowid"), read_project, user_id);
}

Stored<std::optional<ProjectRecord>> SqliteRecords::find_project(const std::string& project_id) {
  std::lock_guard lock(mutex_);
  return first_row(db_.get(), project_query("p.id = ?"), read_project, project_id);
}

Stored<std::optional<ProjectRecord>> SqliteRecords::find_project_by_slug(const std::string& slug) {
  std::lock_guard lock(mutex_);
  return first_row(db_.get(), project_query("p.slug = ?"), read_project, slug);
}

Stored<std::optional<SessionProject>> SqliteRecords::find_session_project(const std::string& session_hash,
                                                                        std::int64_t now) {
  std::lock_guard lock(mutex_);
  return first_row(
      db_.get(), "SELECT " + kUncountedProjectColumns + std::string(kSessionAfterProject) + "?1 AND s.expires_at > ?2",
      [](const sql::Statement& st) {
        constexpr int s = kSessionColumn;
        return SessionProject{{st.text(s), st.text(s + 1), st.text(s + 2), st.int64(s + 3), st.int64(s + 4),
                               st.text(s + 5)},
                              read_project(st)};
      },
      session_hash, now);
}

Stored<std::optional<SessionMedia>> SqliteRecords::find_session_media(const std::string& session_id,
                                                                    const std::string& blob_key, std::int64_t now) {
  std::lock_guard lock(mutex_);
  return first_row(
      db_.get(),
      "SELECT " + std::string(kJoinedPhotoColumns) +
          ", p.expires_at FROM client_sessions s JOIN projects p ON p.id = s.project_id "
          "LEFT JOIN photos ph ON ph.project_id = s.project_id AND (ph.blob_key = ?3 OR ph.thumbnail_key = ?3) "
          "WHERE s.id = ?1 AND s.expires_at > ?2",
      [](const sql::Statement& st) {
        return SessionMedia{st.optional_int64(11), st.is_null(0) ? std::nullopt : std::optional(read_photo(st))};
      },
      session_id, now, blob_key);
}

Stored<std::optional<ProjectRecord>> SqliteRecords::find_project_by_folder(const std::string& user_id,
                                                                           const std::string& folder_id) {
  std::lock_guard lock(mutex_);
  return first_row(db_.get(),
                   project_query("p.user_id = ? AND p.source_folder_id = ? ORDER BY p.updated_at DESC, p.rowid DESC "
                                 "LIMIT 1"),
                   read_project, user_id, folder_id);
}

Stored<void> SqliteRecords::set_access_code(const std::string& project_id, const std::string& code,
                                            std::int64_t now) {
  std::lock_guard lock(mutex_);
  sql::Transaction tx(db_.get(), sql::Transaction::Kind::Immediate);
  TRY(tx.begun());
  TRY(run(db_.get(), "UPDATE projects SET access_code = ?, access_code_created_at = ? WHERE id = ?", code, now,
          project_id));
  TRY(run(db_.get(), "DELETE FROM client_sessions WHERE project_id = ?", project_id));
  return tx.commit();
}

Stored<bool> SqliteRecords::submit_project(const std::string& project_id, std::int64_t now,
                                           const std::optional<MailRecord>& notice) {
  std::lock_guard lock(mutex_);
  FullSync durable(db_.get());
  sql::Transaction tx(db_.get(), sql::Transaction::Kind::Immediate);
  TRY(tx.begun());
  TRY(run(db_.get(), "UPDATE projects SET status = 'submitted', submitted_at = ? WHERE id = ? AND status = 'open'",
          now, project_id));
  const bool submitted = sqlite3_changes(db_.get()) > 0;
  if (submitted && notice)
    TRY(run(db_.get(),
            "INSERT INTO mail_outbox (id, to_address, subject, body, created_at, attempts, next_attempt_at) "
            "VALUES (?, ?, ?, ?, ?, 0, ?)",
            notice->id, notice->to_address, notice->subject, notice->body, notice->created_at,
            notice->next_attempt_at));
  TRY(tx.commit());
  return submitted;
}

Stored<PhotoWriteResult> SqliteRecords::write_photo(const PhotoRecord& photo, std::int64_t max_photos) {
  std::lock_guard lock(mutex_);
  FullSync durable(db_.get());
  auto written = write_photo_row(photo, max_photos);
  if (!written && storage_full(written.error()))
    return PhotoWriteResult{PhotoWrite::storage_full, photo, std::nullopt, std::nullopt};
  return written;
}

Stored<PhotoWriteResult> SqliteRecords::write_photo_row(const PhotoRecord& photo, std::int64_t max_photos) {
  struct Existing {
    std::string id;
    std::string blob_key;
    std::int64_t created_at;
    std::optional<std::string> thumbnail_key;
  };
  sql::Transaction tx(db_.get(), sql::Transaction::Kind::Immediate);
  TRY(tx.begun());
  auto existing = first_row(
      db_.get(), "SELECT id, blob_key, created_at, thumbnail_key FROM photos WHERE project_id = ? AND original_file_name = ?",
      [](const sql::Statement& s) { return Existing{s.text(0), s.text(1), s.int64(2), s.optional_text(3)}; }, photo.project_id,
      photo.original_file_name);
  if (!existing) return std::unexpected(existing.error());
  PhotoWriteResult result{PhotoWrite::inserted, photo, std::nullopt, std::nullopt};
  if (*existing) {
    TRY(run(db_.get(),
            "UPDATE photos SET blob_key = ?, etag = ?, thumbnail_key = ?, byte_size = ?, width = ?, height = ?, "
            "asset_id = ? WHERE id = ?",
            photo.blob_key, photo.etag, photo.thumbnail_key, photo.byte_size, photo.width, photo.height,
            photo.asset_id, (*existing)->id));
    result.outcome = PhotoWrite::replaced;
    result.photo.id = (*existing)->id;
    result.photo.created_at = (*existing)->created_at;
    result.old_blob_key = (*existing)->blob_key;
    result.old_thumbnail_key = (*existing)->thumbnail_key;
  } else {
    auto count = first_row(db_.get(), "SELECT COUNT(*) FROM photos WHERE project_id = ?", column0_int,
                           photo.project_id);
    if (!count) return std::unexpected(count.error());
    if (count->value_or(0) >= max_photos) return PhotoWriteResult{PhotoWrite::project_full, photo, std::nullopt, std::nullopt};
    TRY(run(db_.get(),
            "INSERT INTO photos (id, project_id, original_file_name, blob_key, etag, byte_size, width, height, "
            "created_at, thumbnail_key, asset_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            photo.id, photo.project_id, photo.original_file_name, photo.blob_key, photo.etag, photo.byte_size,
            photo.width, photo.height, photo.created_at, photo.thumbnail_key, photo.asset_id));
  }
  TRY(tx.commit());
  return result;
}

Stored<std::vector<PhotoRecord>> SqliteRecords::list_photos(const std::string& project_id) {
  std::lock_guard lock(mutex_);
  return all_rows(db_.get(),
                  "SELECT " + std::string(kPhotoColumns) + " FROM photos WHERE project_id = ? ORDER BY created_at, rowid",
                  read_photo, project_id);
}

Stored<std::optional<PhotoRecord>> SqliteRecords::find_photo_by_blob(const std::string& blob_key) {
  std::lock_guard lock(mutex_);
  return first_row(db_.get(), "SELECT " + std::string(kPhotoColumns) + " FROM photos WHERE blob_key = ?1 OR thumbnail_key = ?1",
                   read_photo,
                   blob_key);
}

Stored<std::vector<std::string>> SqliteRecords::all_blob_keys() {
  std::lock_guard lock(mutex_);
  return all_rows(db_.get(), "SELECT blob_key FROM photos UNION ALL SELECT thumbnail_key FROM photos WHERE thumbnail_key IS NOT NULL",
                  column0_text);
}

Stored<std::vector<std::string>> SqliteRecords::list_picks(const std::string& project_id,
                                                          const std::optional<std::string>& person) {
  std::lock_guard lock(mutex_);
  if (person)
    return all_rows(db_.get(),
                    "SELECT k.photo_id FROM picks k JOIN photos p ON p.id = k.photo_id WHERE k.project_id = ? "
                    "AND k.person = ? ORDER BY p.created_at, p.rowid",
                    column0_text, project_id, *person);
  return all_rows(db_.get(),
                  "SELECT p.id FROM photos p WHERE p.project_id = ? AND EXISTS (SELECT 1 FROM picks k WHERE "
                  "k.project_id = p.project_id AND k.photo_id = p.id) ORDER BY p.created_at, p.rowid",
                  column0_text, project_id);
}

Stored<std::vector<PersonPick>> SqliteRecords::list_people_picks(const std::string& project_id,
                                                                const std::optional<std::string>& person) {
  std::lock_guard lock(mutex_);
  auto read = [](const sql::Statement& s) { return PersonPick{s.text(0), s.text(1), s.int64(2) != 0}; };
  if (person)
    return all_rows(db_.get(),
                    "SELECT k.person, k.photo_id, k.unsure FROM picks k JOIN photos p ON p.id = k.photo_id "
                    "WHERE k.project_id = ? AND k.person = ? ORDER BY p.created_at, p.rowid",
                    read, project_id, *person);
  return all_rows(db_.get(),
                  "SELECT k.person, k.photo_id, k.unsure FROM picks k JOIN photos p ON p.id = k.photo_id "
                  "WHERE k.project_id = ? ORDER BY k.person, p.created_at, p.rowid",
                  read, project_id);
}

Stored<PickOutcome> SqliteRecords::add_pick(const std::string& project_id, const std::string& photo_id,
                                            const std::string& person, std::int64_t now) {
  struct State {
    std::string status;
    std::int64_t limit;
    std::int64_t picks;
  };
  std::lock_guard lock(mutex_);
  sql::Transaction tx(db_.get(), sql::Transaction::Kind::Immediate);
  TRY(tx.begun());
  auto state = first_row(
      db_.get(),
      "SELECT status, selection_limit, (SELECT COUNT(*) FROM picks WHERE project_id = p.id AND person = ?2) "
      "FROM projects p WHERE id = ?1",
      [](const sql::Statement& s) { return State{s.text(0), s.int64(1), s.int64(2)}; }, project_id, person);
  if (!state) return std::unexpected(state.error());
  if (!*state) return PickOutcome::no_such_photo;
  if ((*state)->status != "open") return PickOutcome::submitted;
  auto photo = first_row(db_.get(),
                         "SELECT (SELECT COUNT(*) FROM picks WHERE project_id = ?1 AND photo_id = ?2 AND person = ?3) "
                         "FROM photos WHERE id = ?2 AND project_id = ?1",
                         column0_int, project_id, photo_id, person);
  if (!photo) return std::unexpected(photo.error());
  if (!*photo) return PickOutcome::no_such_photo;
  if (**photo > 0) return PickOutcome::already_picked;
  if ((*state)->picks >= (*state)->limit) return PickOutcome::limit_reached;
  TRY(run(db_.get(), "INSERT INTO picks (project_id, photo_id, person, picked_at) VALUES (?, ?, ?, ?)", project_id,
          photo_id, person, now));
  TRY(tx.commit());
  return PickOutcome::picked;
}

Stored<MarkOutcome> SqliteRecords::mark_pick(const std::string& project_id, const std::string& photo_id,
                                             const std::string& person, bool unsure) {
  std::lock_guard lock(mutex_);
  sql::Transaction tx(db_.get(), sql::Transaction::Kind::Immediate);
  TRY(tx.begun());
  auto status = first_row(db_.get(), "SELECT status FROM projects WHERE id = ?", column0_text, project_id);
  if (!status) return std::unexpected(status.error());
  if (!*status) return MarkOutcome::not_picked;
  if (**status != "open") return MarkOutcome::submitted;
  TRY(run(db_.get(), "UPDATE picks SET unsure = ? WHERE project_id = ? AND photo_id = ? AND person = ?",
          std::int64_t{unsure}, project_id, photo_id, person));
  const bool changed = sqlite3_changes(db_.get()) > 0;
  TRY(tx.commit());
  return changed ? MarkOutcome::marked : MarkOutcome::not_picked;
}

Stored<bool> SqliteRecords::remove_pick(const std::string& project_id, const std::string& photo_id,
                                        const std::string& person) {
  std::lock_guard lock(mutex_);
  sql::Transaction tx(db_.get(), sql::Transaction::Kind::Immediate);
  TRY(tx.begun());
  auto status = first_row(db_.get(), "SELECT status FROM projects WHERE id = ?", column0_text, project_id);
  if (!status) return std::unexpected(status.error());
  if (!*status || **status != "open") return false;
  TRY(run(db_.get(), "DELETE FROM picks WHERE project_id = ? AND photo_id = ? AND person = ?", project_id, photo_id,
          person));
  TRY(tx.commit());
  return true;
}

Stored<CommentOutcome> SqliteRecords::set_comment(const std::string& project_id, const CommentRecord& comment) {
  std::lock_guard lock(mutex_);
  sql::Transaction tx(db_.get(), sql::Transaction::Kind::Immediate);
  TRY(tx.begun());
  auto status = first_row(db_.get(), "SELECT status FROM projects WHERE id = ?", column0_text, project_id);
  if (!status) return std::unexpected(status.error());
  if (!*status) return CommentOutcome::no_such_photo;
  if (**status != "open") return CommentOutcome::submitted;
  auto photo = first_row(db_.get(), "SELECT 1 FROM photos WHERE id = ? AND project_id = ?", column0_int,
                         comment.photo_id, project_id);
  if (!photo) return std::unexpected(photo.error());
  if (!*photo) return CommentOutcome::no_such_photo;
  if (comment.text.empty()) {
    TRY(run(db_.get(), "DELETE FROM comments WHERE project_id = ? AND photo_id = ? AND person = ?", project_id,
            comment.photo_id, comment.person));
  } else {
    TRY(run(db_.get(),
            "INSERT INTO comments (project_id, photo_id, person, text, updated_at) VALUES (?, ?, ?, ?, ?) "
            "ON CONFLICT (project_id, photo_id, person) DO UPDATE SET text = excluded.text, "
            "updated_at = excluded.updated_at",
            project_id, comment.photo_id, comment.person, comment.text, comment.updated_at));
  }
  TRY(tx.commit());
  return CommentOutcome::saved;
}

Stored<std::vector<CommentRecord>> SqliteRecords::list_comments(const std::string& project_id) {
  std::lock_guard lock(mutex_);
  return all_rows(db_.get(),
                  "SELECT c.photo_id, c.person, c.text, c.updated_at FROM comments c JOIN photos p ON p.id = c.photo_id "
                  "WHERE c.project_id = ? ORDER BY p.created_at, p.rowid, c.person",
                  [](const sql::Statement& s) { return CommentRecord{s.text(0), s.text(1), s.text(2), s.int64(3)}; },
                  project_id);
}

}  // namespace loupewise::proofing
