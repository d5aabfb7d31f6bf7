#pragma once
// The records of the proofing service (users, sign-ins, projects, photos,
// picks, client sessions) and the store that keeps them. The embedded store
// is SQLite (sqlite_records.h); a hosted deployment keeps them in PostgreSQL
// (pg_records.h), shared by any number of service processes. Every operation is atomic on its own; times are
// milliseconds since 1970; errors are storage texts.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

namespace loupewise::proofing {

template <class T>
using Stored = std::expected<T, std::string>;

struct UserRecord {
  std::string id;
  std::string email;
  std::string password_hash;
};

// What the holder of an account is shown about its sign-ins.
struct UserSummary {
  std::string email;
  std::optional<std::int64_t> last_sign_in_at;
  int failed_sign_ins = 0;  // since the last successful sign-in
  std::optional<std::int64_t> last_failed_sign_in_at;
};

// A token as stored: only its hash is kept.
struct AccessTokenRecord {
  std::string user_id;
  std::string sign_in_id;
  std::int64_t expires_at = 0;
};

struct ProjectRecord {
  std::string id;
  std::string user_id;
  std::string slug;
  std::string name;
  std::int64_t selection_limit = 1;
  std::optional<std::string> source_folder_path;
  std::optional<std::string> source_folder_id;
  std::string status = "open";  // "open" or "submitted"
  std::optional<std::int64_t> submitted_at;
  std::optional<std::string> access_code;
  std::optional<std::int64_t> access_code_created_at;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  std::int64_t photo_count = 0;  // read only: filled by the queries
  // After this time the gallery is closed to clients; none: open for good.
  std::optional<std::int64_t> expires_at;
  // Clients may download the proofs of the photos they picked.
  bool client_download = false;
};

// One photo of a project; `blob_key` names its bytes in the blob store and is
// also the capability in its media URL. `thumbnail_key` names its grid-sized
// copy the same way (none when the photo is small enough to show as it is).
struct PhotoRecord {
  std::string id;
  std::string project_id;
  std::string original_file_name;
  std::string blob_key;
  std::string etag;
  std::optional<std::string> thumbnail_key;
  std::int64_t byte_size = 0;
  int width = 0;
  int height = 0;
  std::int64_t created_at = 0;
  // The desktop's id of the photo it shows; none for photos uploaded without one.
  std::optional<std::string> asset_id;
};

// A client's session of one project. `source` identifies the client's
// address (a hash of it); `id` names the session in media URLs (the token
// itself is only ever stored as a hash).
struct ClientSessionRecord {
  std::string id;
  std::string project_id;
  std::string source;
  std::int64_t created_at = 0;
  std::int64_t expires_at = 0;
  std::string person;  // the name the visitor gave at unlock; empty when none
};

// A live client session and the project it opened.
struct SessionProject {
  ClientSessionRecord session;
  ProjectRecord project;
};

// The media a client session may see: its gallery's expiry and the photo
// asked for, when the session's project holds it.
struct SessionMedia {
  std::optional<std::int64_t> gallery_expires_at;
  std::optional<PhotoRecord> photo;
};

// One person's pick of one photo; `unsure` when they marked it "not sure".
struct PersonPick {
  std::string person;
  std::string photo_id;
  bool unsure = false;
  bool operator==(const PersonPick&) const = default;
};

enum class RefreshOutcome { rotated, unknown, expired, reused };

struct RefreshRotation {
  RefreshOutcome outcome = RefreshOutcome::unknown;
  std::string user_id;  // set when rotated
};

enum class PhotoWrite { inserted, replaced, project_full, storage_full };

struct PhotoWriteResult {
  PhotoWrite outcome = PhotoWrite::inserted;
  PhotoRecord photo;                       // the row as stored
  std::optional<std::string> old_blob_key;       // set when replaced
  std::optional<std::string> old_thumbnail_key;  // set when replaced and the old photo had one
};

// The attempts of one key inside a window: how many, and when the oldest was.
struct AttemptWindow {
  int count = 0;
  std::int64_t oldest_at = 0;
};

// An account's failed sign-ins since its last success (by e-mail).
struct AccountFailures {
  int count = 0;
  std::int64_t last_at = 0;
};

enum class PickOutcome { picked, already_picked, limit_reached, submitted, no_such_photo };

// A client's comment on one photo; `person` is who wrote it.
struct CommentRecord {
  std::string photo_id;
  std::string person;
  std::string text;
  std::int64_t updated_at = 0;
  bool operator==(const CommentRecord&) const = default;
};

enum class CommentOutcome { saved, submitted, no_such_photo };

enum class MarkOutcome { marked, submitted, not_picked };

// A message waiting to go out, kept until the mail server took it.
// `attempts` counts the tries so far; it is not tried before `next_attempt_at`.
struct MailRecord {
  std::string id;
  std::string to_address;
  std::string subject;
  std::string body;  // plain text
  std::int64_t created_at = 0;
  int attempts = 0;
  std::int64_t next_attempt_at = 0;
  bool operator==(const MailRecord&) const = default;
};

class RecordStore {
 public:
  virtual ~RecordStore() = default;

  // Users. add_user answers false when the e-mail is taken (case-insensitive).
  virtual Stored<bool> add_user(const UserRecord& user) = 0;
  virtual Stored<std::optional<UserRecord>> find_user_by_email(const std::string& email) = 0;
  // Answers false when there is no such user. Also ends every sign-in of the user.
  virtual Stored<bool> set_password_hash(const std::string& user_id, const std::string& hash) = 0;
  // Removes the user with every sign-in, project, photo row, pick and client
  // session; answers the blob keys of the removed photos and their grid copies
  // (nothing when unknown).
  virtual Stored<std::optional<std::vector<std::string>>> remove_user(const std::string& email) = 0;
  virtual Stored<std::vector<UserSummary>> list_users() = 0;
  // The e-mail of the user, if there is one.
  virtual Stored<std::optional<std::string>> user_email(const std::string& user_id) = 0;
  // Counts a wrong password for the user; answers the failures since the
  // last successful sign-in.
  virtual Stored<int> record_failed_sign_in(const std::string& user_id, std::int64_t now) = 0;

  // Desktop sign-ins: one sign-in holds an access and a refresh token at a
  // time. Adding one clears the user's count of failed sign-ins.
  virtual Stored<void> add_sign_in(const std::string& sign_in_id, const std::string& user_id,
                                   const std::string& access_hash, std::int64_t access_expires_at,
                                   const std::string& refresh_hash, std::int64_t refresh_expires_at,
                                   std::int64_t now) = 0;
  virtual Stored<std::optional<AccessTokenRecord>> find_access_token(const std::string& access_hash) = 0;
  // Exchanges a refresh token for a new pair in the same sign-in. A token that
  // was already exchanged ends the whole sign-in (outcome reused).
  virtual Stored<RefreshRotation> rotate_refresh_token(const std::string& old_refresh_hash,
                                                       const std::string& access_hash,
                                                       std::int64_t access_expires_at,
                                                       const std::string& refresh_hash,
                                                       std::int64_t refresh_expires_at, std::int64_t now) = 0;
  // Ends a sign-in: its tokens stop working.
  virtual Stored<void> end_sign_in(const std::string& sign_in_id) = 0;

  // Projects.
  virtual Stored<void> insert_project(const ProjectRecord& project) = 0;
  // Writes name, selection limit, source folder, expiry and download fields;
  // false when unknown.
  virtual Stored<bool> update_project(const ProjectRecord& project) = 0;
  virtual Stored<std::vector<ProjectRecord>> list_projects(const std::string& user_id) = 0;
  virtual Stored<std::optional<ProjectRecord>> find_project(const std::string& project_id) = 0;
  virtual Stored<std::optional<ProjectRecord>> find_project_by_slug(const std::string& slug) = 0;
  // The most recently updated project of the user made from that folder.
  virtual Stored<std::optional<ProjectRecord>> find_project_by_folder(const std::string& user_id,
                                                                      const std::string& folder_id) = 0;
  // Makes `code` the project's active code and ends its client sessions.
  virtual Stored<void> set_access_code(const std::string& project_id, const std::string& code,
                                       std::int64_t now) = 0;
  // Marks the project submitted; false when it already was. A `notice` is
  // queued in the same commit, so a submission and the mail telling of it
  // are kept together or not at all.
  virtual Stored<bool> submit_project(const std::string& project_id, std::int64_t now,
                                      const std::optional<MailRecord>& notice = std::nullopt) = 0;

  // Photos. write_photo inserts a photo, or replaces the bytes of the
  // project's photo of the same original file name (its id and picks stay);
  // a new photo is refused when the project holds `max_photos`, and nothing
  // is written when the storage is full (storage_full). The commit is on the
  // disk when this answers, like a submission's.
  virtual Stored<PhotoWriteResult> write_photo(const PhotoRecord& photo, std::int64_t max_photos) = 0;
  virtual Stored<std::vector<PhotoRecord>> list_photos(const std::string& project_id) = 0;
  // The photo whose bytes or grid copy are stored under `blob_key`.
  virtual Stored<std::optional<PhotoRecord>> find_photo_by_blob(const std::string& blob_key) = 0;
  // Every blob key a photo row names (photos and their grid copies).
  virtual Stored<std::vector<std::string>> all_blob_keys() = 0;

  // Picks of a project's visitors, each person on their own list, in the
  // order of the photos: one person's, or with no person the union of all.
  virtual Stored<std::vector<std::string>> list_picks(const std::string& project_id,
                                                      const std::optional<std::string>& person) = 0;
  // Every person's picks (or one person's), by person and then in the order
  // of the photos, with their "not sure" marks.
  virtual Stored<std::vector<PersonPick>> list_people_picks(const std::string& project_id,
                                                            const std::optional<std::string>& person) = 0;
  // Picks a photo for `person` unless the project is submitted or the person
  // holds the project's limit of picks.
  virtual Stored<PickOutcome> add_pick(const std::string& project_id, const std::string& photo_id,
                                       const std::string& person, std::int64_t now) = 0;
  // Marks a person's pick "not sure" or takes the mark away; unpicking also
  // takes it away.
  virtual Stored<MarkOutcome> mark_pick(const std::string& project_id, const std::string& photo_id,
                                        const std::string& person, bool unsure) = 0;
  // Answers false when the project is submitted (nothing changes then).
  virtual Stored<bool> remove_pick(const std::string& project_id, const std::string& photo_id,
                                   const std::string& person) = 0;

  // Comments, one per photo and person. set_comment writes `text` (an empty
  // one removes the comment) unless the project is submitted.
  virtual Stored<CommentOutcome> set_comment(const std::string& project_id, const CommentRecord& comment) = 0;
  // The project's comments in the order of its photos, then by person.
  virtual Stored<std::vector<CommentRecord>> list_comments(const std::string& project_id) = 0;

  // Client sessions, one per unlock of a project. Adding one keeps at most
  // `max_per_source` live sessions of its project and source: the oldest
  // others end.
  virtual Stored<void> add_client_session(const std::string& session_hash, const ClientSessionRecord& session,
                                          int max_per_source) = 0;
  // A live session by the hash of its token (expired ones count as absent).
  virtual Stored<std::optional<ClientSessionRecord>> find_client_session(const std::string& session_hash,
                                                                         std::int64_t now) = 0;
  // A live session by the hash of its token with its project, in one read;
  // the project's photo_count is not counted (0).
  virtual Stored<std::optional<SessionProject>> find_session_project(const std::string& session_hash,
                                                                     std::int64_t now) = 0;
  // What a client session's media grant opens, in one read: nothing when
  // the session (by id) is not live; else its project's expiry and the
  // photo of that project whose bytes or grid copy are under `blob_key`.
  virtual Stored<std::optional<SessionMedia>> find_session_media(const std::string& session_id,
                                                                 const std::string& blob_key, std::int64_t now) = 0;

  // The user of a desktop sign-in that has not ended.
  virtual Stored<std::optional<std::string>> find_sign_in_user(const std::string& sign_in_id) = 0;

  // Removes what has expired by `now`: client sessions, desktop tokens,
  // sign-ins left without a refresh token, and attempts and account failures
  // older than a day. Answers how many rows went.
  virtual Stored<std::int64_t> purge_expired(std::int64_t now) = 0;

  // The secret kept under `name`; `candidate` becomes it when none is kept yet.
  virtual Stored<std::string> kept_secret(const std::string& name, const std::string& candidate) = 0;

  // Attempt counters shared by every service process (code attempts,
  // sign-ins per address). record_attempt counts one attempt of `key` at
  // `now`; attempts_since answers those of `key` after `since`.
  virtual Stored<void> record_attempt(const std::string& key, std::int64_t now) = 0;
  virtual Stored<AttemptWindow> attempts_since(const std::string& key, std::int64_t since) = 0;

  // Mail waiting to go out. claim_mail takes up to `limit` messages due by
  // `now`, counts a try for each and holds them back until `now + hold_ms`,
  // so two service processes never send one message at once; mail_sent
  // removes a message, mail_failed sets when it is tried next.
  virtual Stored<std::vector<MailRecord>> claim_mail(std::int64_t now, std::int64_t hold_ms, int limit) = 0;
  virtual Stored<void> mail_sent(const std::string& id) = 0;
  virtual Stored<void> mail_failed(const std::string& id, std::int64_t next_attempt_at, const std::string& error) = 0;

  // Failed sign-ins per account (an e-mail, known or not), shared by every
  // service process. Recording one answers the count with it; clearing
  // forgets the account's failures.
  virtual Stored<std::optional<AccountFailures>> account_failures(const std::string& account) = 0;
  virtual Stored<AccountFailures> record_account_failure(const std::string& account, std::int64_t now) = 0;
  virtual Stored<void> clear_account_failures(const std::string& account) = 0;

  // Places for password hashes shared by every service process, so all of
  // them together hash (or wait to hash) at most `capacity` at once.
  // enter_hash_slot drops places whose lease ran out by `now`, then takes one
  // for `holder` until `now + lease_ms` when fewer than `capacity` are held;
  // false when they all are. leave_hash_slot gives `holder`'s place back.
  virtual Stored<bool> enter_hash_slot(const std::string& holder, std::int64_t now, std::int64_t lease_ms,
                                       int capacity) = 0;
  virtual Stored<void> leave_hash_slot(const std::string& holder) = 0;
};

}  // namespace loupewise::proofing
