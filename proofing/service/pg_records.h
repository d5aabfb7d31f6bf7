#pragma once
// The records in PostgreSQL, shared by any number of service processes: a
// pool of connections (one per request worker), each multi-step operation
// in one transaction, and what must stay atomic between processes (the pick
// limit, the photo limit, a refresh-token exchange) under row locks
// (SELECT … FOR UPDATE). Client sessions, housekeeping, secrets and attempt
// counters are in pg_sessions.cc.
#include <memory>
#include <string>

#include "service/pg_connection.h"
#include "service/records.h"

namespace loupewise::proofing {

class PgRecords final : public RecordStore {
 public:
  // Connects to `conninfo` (a postgresql:// URI or libpq key=value string)
  // with at most `pool_size` connections and brings the schema up to date.
  static Stored<std::unique_ptr<PgRecords>> open(const std::string& conninfo, int pool_size);

  // The pool, for stores that keep their data in the same database.
  pg::Pool& pool() { return *pool_; }

  Stored<bool> add_user(const UserRecord& user) override;
  Stored<std::optional<UserRecord>> find_user_by_email(const std::string& email) override;
  Stored<bool> set_password_hash(const std::string& user_id, const std::string& hash) override;
  Stored<std::optional<std::vector<std::string>>> remove_user(const std::string& email) override;
  Stored<std::vector<UserSummary>> list_users() override;
  Stored<int> record_failed_sign_in(const std::string& user_id, std::int64_t now) override;

  Stored<void> add_sign_in(const std::string& sign_in_id, const std::string& user_id, const std::string& access_hash,
                           std::int64_t access_expires_at, const std::string& refresh_hash,
                           std::int64_t refresh_expires_at, std::int64_t now) override;
  Stored<std::optional<AccessTokenRecord>> find_access_token(const std::string& access_hash) override;
  Stored<RefreshRotation> rotate_refresh_token(const std::string& old_refresh_hash, const std::string& access_hash,
                                               std::int64_t access_expires_at, const std::string& refresh_hash,
                                               std::int64_t refresh_expires_at, std::int64_t now) override;
  Stored<void> end_sign_in(const std::string& sign_in_id) override;

  Stored<void> insert_project(const ProjectRecord& project) override;
  Stored<bool> update_project(const ProjectRecord& project) override;
  Stored<std::vector<ProjectRecord>> list_projects(const std::string& user_id) override;
  Stored<std::optional<ProjectRecord>> find_project(const std::string& project_id) override;
  Stored<std::optional<ProjectRecord>> find_project_by_slug(const std::string& slug) override;
  Stored<std::optional<ProjectRecord>> find_project_by_folder(const std::string& user_id,
                                                              const std::string& folder_id) override;
  Stored<void> set_access_code(const std::string& project_id, const std::string& code, std::int64_t now) override;
  Stored<bool> submit_project(const std::string& project_id, std::int64_t now,
                              const std::optional<MailRecord>& notice) override;

  Stored<PhotoWriteResult> write_photo(const PhotoRecord& photo, std::int64_t max_photos) override;
  Stored<std::vector<PhotoRecord>> list_photos(const std::string& project_id) override;
  Stored<std::optional<PhotoRecord>> find_photo_by_blob(const std::string& blob_key) override;
  Stored<std::vector<std::string>> all_blob_keys() override;

  Stored<std::vector<std::string>> list_picks(const std::string& project_id,
                                              const std::optional<std::string>& person) override;
  Stored<std::vector<PersonPick>> list_people_picks(const std::string& project_id,
                                                    const std::optional<std::string>& person) override;
  Stored<PickOutcome> add_pick(const std::string& project_id, const std::string& photo_id, const std::string& person,
                               std::int64_t now) override;
  Stored<MarkOutcome> mark_pick(const std::string& project_id, const std::string& photo_id, const std::string& person,
                                bool unsure) override;
  Stored<bool> remove_pick(const std::string& project_id, const std::string& photo_id,
                           const std::string& person) override;
  Stored<CommentOutcome> set_comment(const std::string& project_id, const CommentRecord& comment) override;
  Stored<std::vector<CommentRecord>> list_comments(const std::string& project_id) override;

  Stored<void> add_client_session(const std::string& session_hash, const ClientSessionRecord& session,
                                  int max_per_source) override;
  Stored<std::optional<ClientSessionRecord>> find_client_session(const std::string& session_hash,
                                                                 std::int64_t now) override;
  Stored<std::optional<SessionProject>> find_session_project(const std::string& session_hash,
                                                             std::int64_t now) override;
  Stored<std::optional<SessionMedia>> find_session_media(const std::string& session_id, const std::string& blob_key,
                                                         std::int64_t now) override;
  Stored<std::optional<std::string>> find_sign_in_user(const std::string& sign_in_id) override;
  Stored<std::int64_t> purge_expired(std::int64_t now) override;
  Stored<std::string> kept_secret(const std::string& name, const std::string& candidate) override;

  Stored<void> record_attempt(const std::string& key, std::int64_t now) override;
  Stored<AttemptWindow> attempts_since(const std::string& key, std::int64_t since) override;
  Stored<std::optional<AccountFailures>> account_failures(const std::string& account) override;
  Stored<AccountFailures> record_account_failure(const std::string& account, std::int64_t now) override;
  Stored<void> clear_account_failures(const std::string& account) override;
  Stored<bool> enter_hash_slot(const std::string& holder, std::int64_t now, std::int64_t lease_ms,
                               int capacity) override;
  Stored<void> leave_hash_slot(const std::string& holder) override;
  Stored<std::vector<MailRecord>> claim_mail(std::int64_t now, std::int64_t hold_ms, int limit) override;
  Stored<void> mail_sent(const std::string& id) override;
  Stored<void> mail_failed(const std::string& id, std::int64_t next_attempt_at, const std::string& error) override;
  Stored<std::optional<std::string>> user_email(const std::string& user_id) override;

 private:
  explicit PgRecords(std::unique_ptr<pg::Pool> pool) : pool_(std::move(pool)) {}
  Stored<PhotoWriteResult> write_photo_row(PGconn* conn, const PhotoRecord& photo, std::int64_t max_photos);

  std::unique_ptr<pg::Pool> pool_;
};

}  // namespace loupewise::proofing
