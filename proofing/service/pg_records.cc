#include "service/pg_records.h"

#include "service/record_columns.h"
#include "service/pg_rows.h"
#include "service/pg_schema.h"

namespace loupewise::proofing {
namespace {

using namespace pg_rows;

ProjectRecord read_project(const pg::Rows& r, int i) {
  ProjectRecord p;
  p.id = r.text(i, 0);
  p.user_id = r.text(i, 1);
  p.slug = r.text(i, 2);
  p.name = r.text(i, 3);
  p.selection_limit = r.int64(i, 4);
  p.source_folder_path = r.optional_text(i, 5);
  p.source_folder_id = r.optional_text(i, 6);
  p.status = r.text(i, 7);
  p.submitted_at = r.optional_int64(i, 8);
  p.access_code = r.optional_text(i, 9);
  p.access_code_created_at = r.optional_int64(i, 10);
  p.created_at = r.int64(i, 11);
  p.updated_at = r.int64(i, 12);
  p.photo_count = r.int64(i, 13);
  p.expires_at = r.optional_int64(i, 14);
  p.client_download = r.int64(i, 15) != 0;
  return p;
}

PhotoRecord read_photo(const pg::Rows& r, int i) {
  PhotoRecord p;
  p.id = r.text(i, 0);
  p.project_id = r.text(i, 1);
  p.original_file_name = r.text(i, 2);
  p.blob_key = r.text(i, 3);
  p.etag = r.text(i, 4);
  p.byte_size = r.int64(i, 5);
  p.width = static_cast<int>(r.int64(i, 6));
  p.height = static_cast<int>(r.int64(i, 7));
  p.created_at = r.int64(i, 8);
  p.thumbnail_key = r.optional_text(i, 9);
  p.asset_id = r.optional_text(i, 10);
  return p;
}

std::string project_query(std::string_view where) {
  return "SELECT " + std::string(kProjectColumns) + " FROM projects p WHERE " + std::string(where);
}

}  // namespace

Stored<std::unique_ptr<PgRecords>> PgRecords::open(const std::string& conninfo, int pool_size) {
  auto pool = pg::Pool::open(conninfo, pool_size);
  if (!pool) return std::unexpected(pool.error());
  {
    auto lease = (*pool)->lease();
    if (!lease) return std::unexpected(lease.error());
    PG_TRY(bring_pg_schema_up_to_date(lease->get()));
  }
  return std::unique_ptr<PgRecords>(new PgRecords(std::move(*pool)));
}

Stored<bool> PgRecords::add_user(const UserRecord& user) {
  LEASE(db);
  ROWS(added, db, "INSERT INTO users (id, email, password_hash) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING", user.id,
       user.email, user.password_hash);
  return added->changed() > 0;
}

Stored<std::optional<UserRecord>> PgRecords::find_user_by_email(const std::string& email) {
  LEASE(db);
  ROWS(rows, db, "SELECT id, email, password_hash FROM users WHERE lower(email) = lower($1)", email);
  return first_of(*rows, [](const pg::Rows& r, int i) { return UserRecord{r.text(i, 0), r.text(i, 1), r.text(i, 2)}; });
}

Stored<bool> PgRecords::set_password_hash(const std::string& user_id, const std::string& hash) {
  LEASE(db);
  pg::Transaction tx(db);
  PG_TRY(tx.begun());
  ROWS(set, db, "UPDATE users SET password_hash = $1 WHERE id = $2", hash, user_id);
  if (set->changed() == 0) return false;
  PG_TRY(pg::run(db, "DELETE FROM sign_ins WHERE user_id = $1", user_id));
  PG_TRY(tx.commit());
  return true;
}

Stored<std::optional<std::vector<std::string>>> PgRecords::remove_user(const std::string& email) {
  LEASE(db);
  pg::Transaction tx(db);
  PG_TRY(tx.begun());
  ROWS(id, db, "SELECT id FROM users WHERE lower(email) = lower($1) FOR UPDATE", email);
  if (id->empty()) return std::nullopt;
  const std::string user_id = id->text(0, 0);
  ROWS(keys, db,
       "SELECT blob_key FROM photos WHERE project_id IN (SELECT id FROM projects WHERE user_id = $1) "
       "UNION ALL SELECT thumbnail_key FROM photos WHERE thumbnail_key IS NOT NULL AND project_id IN "
       "(SELECT id FROM projects WHERE user_id = $1)",
       user_id);
  PG_TRY(pg::run(db, "DELETE FROM users WHERE id = $1", user_id));
  PG_TRY(tx.commit());
  return std::optional(all_of(*keys, text0));
}

Stored<std::vector<UserSummary>> PgRecords::list_users() {
  LEASE(db);
  ROWS(rows, db,
       "SELECT email, last_sign_in_at, failed_sign_ins, last_failed_sign_in_at FROM users ORDER BY lower(email)");
  return all_of(*rows, [](const pg::Rows& r, int i) {
    return UserSummary{r.text(i, 0), r.optional_int64(i, 1), static_cast<int>(r.int64(i, 2)), r.optional_int64(i, 3)};
  });
}

Stored<int> PgRecords::record_failed_sign_in(const std::string& user_id, std::int64_t now) {
  LEASE(db);
  ROWS(rows, db,
       "UPDATE users SET failed_sign_ins = failed_sign_ins + 1, last_failed_sign_in_at = $1 WHERE id = $2 "
       "RETURNING failed_sign_ins",
       now, user_id);
  return rows->empty() ? 0 : static_cast<int>(rows->int64(0, 0));
}

Stored<void> PgRecords::add_sign_in(const std::string& sign_in_id, const std::string& user_id,
                                    const std::string& access_hash, std::int64_t access_expires_at,
                                    const std::string& refresh_hash, std::int64_t refresh_expires_at,
                                    std::int64_t now) {
  LEASE(db);
  pg::Transaction tx(db);
  PG_TRY(tx.begun());
  PG_TRY(pg::run(db, "INSERT INTO sign_ins (id, user_id, created_at) VALUES ($1, $2, $3)", sign_in_id, user_id, now));
  PG_TRY(pg::run(db, "INSERT INTO access_tokens (token_hash, sign_in_id, expires_at) VALUES ($1, $2, $3)",
                 access_hash, sign_in_id, access_expires_at));
  PG_TRY(pg::run(db, "INSERT INTO refresh_tokens (token_hash, sign_in_id, expires_at) VALUES ($1, $2, $3)",
                 refresh_hash, sign_in_id, refresh_expires_at));
  PG_TRY(pg::run(db, "UPDATE users SET failed_sign_ins = 0, last_sign_in_at = $1 WHERE id = $2", now, user_id));
  return tx.commit();
}

Stored<std::optional<AccessTokenRecord>> PgRecords::find_access_token(const std::string& access_hash) {
  LEASE(db);
  ROWS(rows, db,
       "SELECT s.user_id, s.id, t.expires_at FROM access_tokens t JOIN sign_ins s ON s.id = t.sign_in_id "
       "WHERE t.token_hash = $1",
       access_hash);
  return first_of(*rows,
                  [](const pg::Rows& r, int i) { return AccessTokenRecord{r.text(i, 0), r.text(i, 1), r.int64(i, 2)}; });
}

Stored<RefreshRotation> PgRecords::rotate_refresh_token(const std::string& old_refresh_hash,
                                                        const std::string& access_hash,
                                                        std::int64_t access_expires_at,
                                                        const std::string& refresh_hash,
                                                        std::int64_t refresh_expires_at, std::int64_t now) {
  LEASE(db);
  pg::Transaction tx(db);
  PG_TRY(tx.begun());
  // The token's row stays locked until the commit, so two processes shown
  // the same token exchange it once.
  ROWS(row, db,
       "SELECT t.sign_in_id, s.user_id, t.expires_at, t.used_at IS NOT NULL FROM refresh_tokens t "
       "JOIN sign_ins s ON s.id = t.sign_in_id WHERE t.token_hash = $1 FOR UPDATE OF t",
       old_refresh_hash);
  if (row->empty()) return RefreshRotation{RefreshOutcome::unknown, {}};
  const std::string sign_in_id = row->text(0, 0), user_id = row->text(0, 1);
  if (row->text(0, 3) == "t") {
    PG_TRY(pg::run(db, "DELETE FROM sign_ins WHERE id = $1", sign_in_id));
    PG_TRY(tx.commit());
    return RefreshRotation{RefreshOutcome::reused, {}};
  }
  if (row->int64(0, 2) <= now) return RefreshRotation{RefreshOutcome::expired, {}};
  PG_TRY(pg::run(db, "UPDATE refresh_tokens SET used_at = $1 WHERE token_hash = $2", now, old_refresh_hash));
  PG_TRY(pg::run(db, "DELETE FROM access_tokens WHERE sign_in_id = $1 AND expires_at <= $2", sign_in_id, now));
  PG_TRY(pg::run(db, "DELETE FROM refresh_tokens WHERE sign_in_id = $1 AND expires_at <= $2", sign_in_id, now));
  PG_TRY(pg::run(db, "INSERT INTO access_tokens (token_hash, sign_in_id, expires_at) VALUES ($1, $2, $3)",
                 access_hash, sign_in_id, access_expires_at));
  PG_TRY(pg::run(db, "INSERT INTO refresh_tokens (token_hash, sign_in_id, expires_at) VALUES ($1, $2, $3)",
                 refresh_hash, sign_in_id, refresh_expires_at));
  PG_TRY(tx.commit());
  return RefreshRotation{RefreshOutcome::rotated, user_id};
}

Stored<void> PgRecords::end_sign_in(const std::string& sign_in_id) {
  LEASE(db);
  PG_TRY(pg::run(db, "DELETE FROM sign_ins WHERE id = $1", sign_in_id));
  return {};
}

Stored<void> PgRecords::insert_project(const ProjectRecord& p) {
  LEASE(db);
  PG_TRY(pg::run(db,
                 "INSERT INTO projects (id, user_id, slug, name, selection_limit, source_folder_path, "
                 "source_folder_id, status, created_at, updated_at, expires_at, client_download) "
                 "VALUES ($1, $2, $3, $4, $5, $6, $7, 'open', $8, $9, $10, $11)",
                 p.id, p.user_id, p.slug, p.name, p.selection_limit, p.source_folder_path, p.source_folder_id,
                 p.created_at, p.updated_at, p.expires_at, static_cast<std::int64_t>(p.client_download)));
  return {};
}

Stored<bool> PgRecords::update_project(const ProjectRecord& p) {
  LEASE(db);
  ROWS(updated, db,
       "UPDATE projects SET name = $1, selection_limit = $2, source_folder_path = $3, source_folder_id = $4, "
       "updated_at = $5, expires_at = $6, client_download = $7 WHERE id = $8",
       p.name, p.selection_limit, p.source_folder_path, p.source_folder_id, p.updated_at, p.expires_at,
       static_cast<std::int64_t>(p.client_download), p.id);
  return updated->changed() > 0;
}

Stored<std::vector<ProjectRecord>> PgRecords::list_projects(const std::string& user_id) {
  LEASE(db);
  ROWS(rows, db, project_query("p.user_id = $1 ORDER BY p.created_at, p.seq"), user_id);
  return all_of(*rows, read_project);
}

Stored<std::optional<ProjectRecord>> PgRecords::find_project(const std::string& project_id) {
  LEASE(db);
  ROWS(rows, db, project_query("p.id = $1"), project_id);
  return first_of(*rows, read_project);
}

Stored<std::optional<ProjectRecord>> PgRecords::find_project_by_slug(const std::string& slug) {
  LEASE(db);
  ROWS(rows, db, project_query("p.slug = $1"), slug);
  return first_of(*rows, read_project);
}

Stored<std::optional<SessionProject>> PgRecords::find_session_project(const std::string& session_hash,
                                                                    std::int64_t now) {
  LEASE(db);
  ROWS(rows, db,
       "SELECT " + kUncountedProjectColumns + std::string(kSessionAfterProject) + "$1 AND s.expires_at > $2",
       session_hash, now);
  return first_of(*rows, [](const pg::Rows& r, int i) {
    constexpr int s = kSessionColumn;
    return SessionProject{{r.text(i, s), r.text(i, s + 1), r.text(i, s + 2), r.int64(i, s + 3), r.int64(i, s + 4),
                           r.text(i, s + 5)},
                          read_project(r, i)};
  });
}

Stored<std::optional<SessionMedia>> PgRecords::find_session_media(const std::string& session_id,
                                                                const std::string& blob_key, std::int64_t now) {
  LEASE(db);
  ROWS(rows, db,
       "SELECT " + std::string(kJoinedPhotoColumns) +
           ", p.expires_at FROM client_sessions s JOIN projects p ON p.id = s.project_id "
           "LEFT JOIN photos ph ON ph.project_id = s.project_id AND (ph.blob_key = $3 OR ph.thumbnail_key = $3) "
           "WHERE s.id = $1 AND s.expires_at > $2",
       session_id, now, blob_key);
  return first_of(*rows, [](const pg::Rows& r, int i) {
    return SessionMedia{r.optional_int64(i, 11), r.null(i, 0) ? std::nullopt : std::optional(read_photo(r, i))};
  });
}

Stored<std::optional<ProjectRecord>> PgRecords::find_project_by_folder(const std::string& user_id,
                                                                       const std::string& folder_id) {
  LEASE(db);
  ROWS(rows, db,
       project_query("p.user_id = $1 AND p.source_folder_id = $2 ORDER BY p.updated_at DESC, p.seq DESC LIMIT 1"),
       user_id, folder_id);
  return first_of(*rows, read_project);
}

Stored<void> PgRecords::set_access_code(const std::string& project_id, const std::string& code, std::int64_t now) {
  LEASE(db);
  pg::Transaction tx(db);
  PG_TRY(tx.begun());
  PG_TRY(pg::run(db, "UPDATE projects SET access_code = $1, access_code_created_at = $2 WHERE id = $3", code, now,
                 project_id));
  PG_TRY(pg::run(db, "DELETE FROM client_sessions WHERE project_id = $1", project_id));
  return tx.commit();
}

Stored<bool> PgRecords::submit_project(const std::string& project_id, std::int64_t now,
                                       const std::optional<MailRecord>& notice) {
  LEASE(db);
  pg::Transaction tx(db);
  PG_TRY(tx.begun());
  PG_TRY(pg::durable_commit(db));
  ROWS(updated, db, "UPDATE projects SET status = 'submitted', submitted_at = $1 WHERE id = $2 AND status = 'open'",
       now, project_id);
  const bool submitted = updated->changed() > 0;
  if (submitted && notice)
    PG_TRY(pg::run(db,
                   "INSERT INTO mail_outbox (id, to_address, subject, body, created_at, attempts, next_attempt_at) "
                   "VALUES ($1, $2, $3, $4, $5, 0, $6)",
                   notice->id, notice->to_address, notice->subject, notice->body, notice->created_at,
                   notice->next_attempt_at));
  PG_TRY(tx.commit());
  return submitted;
}

Stored<PhotoWriteResult> PgRecords::write_photo(const PhotoRecord& photo, std::int64_t max_photos) {
  LEASE(db);
  auto written = write_photo_row(db, photo, max_photos);
  if (!written && pg::storage_full(written.error()))
    return PhotoWriteResult{PhotoWrite::storage_full, photo, std::nullopt, std::nullopt};
  return written;
}

Stored<PhotoWriteResult> PgRecords::write_photo_row(PGconn* db, const PhotoRecord& photo, std::int64_t max_photos) {
  pg::Transaction tx(db);
  PG_TRY(tx.begun());
  PG_TRY(pg::durable_commit(db));
  // The project's row is locked so the count and the insert are one step for
  // every process.
  ROWS(project, db, "SELECT 1 FROM projects WHERE id = $1 FOR UPDATE", photo.project_id);
  ROWS(existing, db,
       "SELECT id, blob_key, created_at, thumbnail_key FROM photos WHERE project_id = $1 AND original_file_name = $2",
       photo.project_id, photo.original_file_name);
  PhotoWriteResult result{PhotoWrite::inserted, photo, std::nullopt, std::nullopt};
  if (!existing->empty()) {
    PG_TRY(pg::run(db,
                   "UPDATE photos SET blob_key = $1, etag = $2, thumbnail_key = $3, byte_size = $4, width = $5, "
                   "height = $6, asset_id = $7 WHERE id = $8",
                   photo.blob_key, photo.etag, photo.thumbnail_key, photo.byte_size, photo.width, photo.height,
                   photo.asset_id, existing->text(0, 0)));
    result.outcome = PhotoWrite::replaced;
    result.photo.id = existing->text(0, 0);
    result.photo.created_at = existing->int64(0, 2);
    result.old_blob_key = existing->text(0, 1);
    result.old_thumbnail_key = existing->optional_text(0, 3);
  } else {
    ROWS(count, db, "SELECT COUNT(*) FROM photos WHERE project_id = $1", photo.project_id);
    if (count->int64(0, 0) >= max_photos)
      return PhotoWriteResult{PhotoWrite::project_full, photo, std::nullopt, std::nullopt};
    PG_TRY(pg::run(db,
                   "INSERT INTO photos (id, project_id, original_file_name, blob_key, etag, byte_size, width, height, "
                   "created_at, thumbnail_key, asset_id) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
                   photo.id, photo.project_id, photo.original_file_name, photo.blob_key, photo.etag, photo.byte_size,
                   photo.width, photo.height, photo.created_at, photo.thumbnail_key, photo.asset_id));
  }
  PG_TRY(tx.commit());
  return result;
}

Stored<std::vector<PhotoRecord>> PgRecords::list_photos(const std::string& project_id) {
  LEASE(db);
  ROWS(rows, db, "SELECT " + std::string(kPhotoColumns) + " FROM photos WHERE project_id = $1 ORDER BY created_at, seq",
       project_id);
  return all_of(*rows, read_photo);
}

Stored<std::optional<PhotoRecord>> PgRecords::find_photo_by_blob(const std::string& blob_key) {
  LEASE(db);
  ROWS(rows, db, "SELECT " + std::string(kPhotoColumns) + " FROM photos WHERE blob_key = $1 OR thumbnail_key = $1",
       blob_key);
  return first_of(*rows, read_photo);
}

Stored<std::vector<std::string>> PgRecords::all_blob_keys() {
  LEASE(db);
  ROWS(rows, db,
       "SELECT blob_key FROM photos UNION ALL SELECT thumbnail_key FROM photos WHERE thumbnail_key IS NOT NULL");
  return all_of(*rows, text0);
}

Stored<std::vector<std::string>> PgRecords::list_picks(const std::string& project_id,
                                                      const std::optional<std::string>& person) {
  LEASE(db);
  // One statement per case: a prepared statement's generic plan for "no
  // person or this one" checked every photo against every pick.
  if (person) {
    ROWS(rows, db,
         "SELECT k.photo_id FROM picks k JOIN photos p ON p.id = k.photo_id WHERE k.project_id = $1 "
         "AND k.person = $2 ORDER BY p.created_at, p.seq",
         project_id, *person);
    return all_of(*rows, text0);
  }
  ROWS(rows, db,
       "SELECT p.id FROM photos p WHERE p.project_id = $1 AND EXISTS (SELECT 1 FROM picks k WHERE "
       "k.project_id = p.project_id AND k.photo_id = p.id) ORDER BY p.created_at, p.seq",
       project_id);
  return all_of(*rows, text0);
}

Stored<std::vector<PersonPick>> PgRecords::list_people_picks(const std::string& project_id,
                                                            const std::optional<std::string>& person) {
  LEASE(db);
  const std::string all =
      "SELECT k.person, k.photo_id, k.unsure::int FROM picks k JOIN photos p ON p.id = k.photo_id "
      "WHERE k.project_id = $1 ";
  auto rows = person ? pg::run(db, all + "AND k.person = $2 ORDER BY p.created_at, p.seq", project_id, *person)
                     : pg::run(db, all + "ORDER BY k.person COLLATE \"C\", p.created_at, p.seq", project_id);
  if (!rows) return std::unexpected(rows.error());
  return all_of(*rows,
                [](const pg::Rows& r, int i) { return PersonPick{r.text(i, 0), r.text(i, 1), r.int64(i, 2) != 0}; });
}

Stored<PickOutcome> PgRecords::add_pick(const std::string& project_id, const std::string& photo_id,
                                        const std::string& person, std::int64_t now) {
  LEASE(db);
  ROWS(outcome, db, "SELECT add_pick($1, $2, $3, $4)", project_id, photo_id, person, now);
  const std::string said = outcome->text(0, 0);
  if (said == "picked") return PickOutcome::picked;
  if (said == "already_picked") return PickOutcome::already_picked;
  if (said == "limit_reached") return PickOutcome::limit_reached;
  if (said == "submitted") return PickOutcome::submitted;
  return PickOutcome::no_such_photo;
}

Stored<MarkOutcome> PgRecords::mark_pick(const std::string& project_id, const std::string& photo_id,
                                         const std::string& person, bool unsure) {
  LEASE(db);
  // FOR SHARE waits for a submission in progress, as a pick's removal does.
  ROWS(state, db,
       "WITH open AS (SELECT 1 FROM projects WHERE id = $1::text AND status = 'open' FOR SHARE), "
       "marked AS (UPDATE picks SET unsure = $4::boolean WHERE project_id = $1::text AND photo_id = $2::text "
       "AND person = $3::text AND EXISTS (SELECT 1 FROM open) RETURNING 1) "
       "SELECT (SELECT COUNT(*) FROM open), (SELECT COUNT(*) FROM marked), "
       "(SELECT COUNT(*) FROM projects WHERE id = $1::text)",
       project_id, photo_id, person, std::string(unsure ? "true" : "false"));
  if (state->int64(0, 2) == 0) return MarkOutcome::not_picked;
  if (state->int64(0, 0) == 0) return MarkOutcome::submitted;
  return state->int64(0, 1) > 0 ? MarkOutcome::marked : MarkOutcome::not_picked;
}

Stored<bool> PgRecords::remove_pick(const std::string& project_id, const std::string& photo_id,
                                    const std::string& person) {
  LEASE(db);
  // FOR SHARE waits for a submission in progress, so no pick goes after it.
  ROWS(open, db,
       "WITH open AS (SELECT 1 FROM projects WHERE id = $1 AND status = 'open' FOR SHARE), "
       "gone AS (DELETE FROM picks WHERE project_id = $1 AND photo_id = $2 AND person = $3 "
       "AND EXISTS (SELECT 1 FROM open)) SELECT COUNT(*) FROM open",
       project_id, photo_id, person);
  return open->int64(0, 0) > 0;
}

Stored<CommentOutcome> PgRecords::set_comment(const std::string& project_id, const CommentRecord& comment) {
  LEASE(db);
  // FOR SHARE waits for a submission in progress, as a pick's removal does.
  ROWS(state, db,
       "WITH open AS (SELECT 1 FROM projects WHERE id = $1::text AND status = 'open' FOR SHARE), "
       "photo AS (SELECT 1 FROM photos WHERE id = $2::text AND project_id = $1::text), "
       "put AS (INSERT INTO comments (project_id, photo_id, person, text, updated_at) "
       "SELECT $1::text, $2::text, $3::text, $4::text, $5::bigint WHERE $4::text <> '' "
       "AND EXISTS (SELECT 1 FROM open) AND EXISTS (SELECT 1 FROM photo) "
       "ON CONFLICT (project_id, photo_id, person) DO UPDATE SET text = EXCLUDED.text, "
       "updated_at = EXCLUDED.updated_at), "
       "gone AS (DELETE FROM comments WHERE project_id = $1::text AND photo_id = $2::text AND person = $3::text "
       "AND $4::text = '' AND EXISTS (SELECT 1 FROM open)) "
       "SELECT (SELECT COUNT(*) FROM open), (SELECT COUNT(*) FROM photo), "
       "(SELECT COUNT(*) FROM projects WHERE id = $1::text)",
       project_id, comment.photo_id, comment.person, comment.text, comment.updated_at);
  if (state->int64(0, 2) == 0) return CommentOutcome::no_such_photo;
  if (state->int64(0, 0) == 0) return CommentOutcome::submitted;
  return state->int64(0, 1) == 0 ? CommentOutcome::no_such_photo : CommentOutcome::saved;
}

Stored<std::vector<CommentRecord>> PgRecords::list_comments(const std::string& project_id) {
  LEASE(db);
  ROWS(rows, db,
       "SELECT c.photo_id, c.person, c.text, c.updated_at FROM comments c JOIN photos p ON p.id = c.photo_id "
       "WHERE c.project_id = $1 ORDER BY p.created_at, p.seq, c.person",
       project_id);
  return all_of(*rows, [](const pg::Rows& r, int i) {
    return CommentRecord{r.text(i, 0), r.text(i, 1), r.text(i, 2), r.int64(i, 3)};
  });
}

}  // namespace loupewise::proofing
