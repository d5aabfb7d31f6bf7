#include "sidecars/sidecar_queue.h"

#include "app/json.h"

namespace loupewise::sidecars {
namespace {

std::string id_list(const std::vector<std::string>& ids) {
  Json list = Json::array();
  for (const std::string& id : ids) list.push_back(id);
  return json_text(list);
}

// Every asset marked gets one number above all that are owed: a write that
// read an older number no longer clears the row.
constexpr std::string_view kMarkPending =
    "INSERT INTO sidecar_pending (asset_id, seq)\n"
    "SELECT id, (SELECT COALESCE(MAX(seq), 0) + 1 FROM sidecar_pending) FROM photo_assets\n"
    "WHERE id IN (SELECT value FROM json_each(?1)) AND (media_type = 'raw' OR (media_type = 'jpeg' AND ?2))\n"
    "ON CONFLICT(asset_id) DO UPDATE SET seq = excluded.seq";

std::expected<std::vector<std::string>, std::string> strings_of(sql::Statement& q) {
  std::vector<std::string> out;
  if (!q.ok()) return std::unexpected(q.error());
  auto walked = sql::for_each_row(q, [&](sql::Statement& row) { out.push_back(row.text(0)); });
  if (!walked) return std::unexpected(walked.error());
  return out;
}

}  // namespace

std::expected<void, std::string> mark_pending(sqlite3* db, const std::vector<std::string>& asset_ids,
                                              const XmpSidecarPrefs& prefs) {
  if (asset_ids.empty()) return {};
  const std::string ids = id_list(asset_ids);
  sql::Statement mark(db, kMarkPending);
  if (!mark.ok()) return std::unexpected(mark.error());
  mark.bind(1, std::string_view(ids)).bind(2, prefs.include_jpeg);
  return mark.run();
}

std::expected<std::vector<std::string>, std::string> mark_folder_pending(sqlite3* db, const std::string& folder_id,
                                                                         const XmpSidecarPrefs& prefs) {
  sql::Statement q(db, "SELECT id FROM photo_assets WHERE folder_id = ?1\n"
                 "AND (rating_tag != 'none' OR stars != 0 OR color_label != 'none') ORDER BY absolute_path");
  q.bind(1, std::string_view(folder_id));
  auto ids = strings_of(q);
  if (!ids) return ids;
  if (auto ok = mark_pending(db, *ids, prefs); !ok) return std::unexpected(ok.error());
  return ids;
}

std::expected<std::vector<PendingWrite>, std::string> pending_writes(sqlite3* db,
                                                                     const std::vector<std::string>& asset_ids) {
  const std::string ids = id_list(asset_ids);
  sql::Statement q(db,
                   "SELECT p.id, p.absolute_path, p.media_type, p.rating_tag, p.stars, p.color_label, s.seq\n"
                   "FROM sidecar_pending s JOIN photo_assets p ON p.id = s.asset_id\n"
                   "WHERE s.asset_id IN (SELECT value FROM json_each(?1)) ORDER BY p.absolute_path");
  if (!q.ok()) return std::unexpected(q.error());
  q.bind(1, std::string_view(ids));
  std::vector<PendingWrite> out;
  auto walked = sql::for_each_row(q, [&](sql::Statement& row) {
    const PhotoRating rating{rating_tag_or_default(row.text(3)), checked_stars(row.int64(4)).value_or(0),
                             color_label_or_default(row.text(5))};
    out.push_back({row.text(0), row.text(1), media_type_or_default(row.text(2)), rating, row.int64(6)});
  });
  if (!walked) return std::unexpected(walked.error());
  return out;
}

std::expected<std::vector<std::string>, std::string> pending_asset_ids(sqlite3* db,
                                                                       const std::optional<std::string>& folder_id) {
  sql::Statement q(db,
                   "SELECT s.asset_id FROM sidecar_pending s JOIN photo_assets p ON p.id = s.asset_id\n"
                   "WHERE ?1 IS NULL OR p.folder_id = ?1 ORDER BY s.seq");
  q.bind(1, folder_id);
  return strings_of(q);
}

std::expected<void, std::string> store_fingerprint(sqlite3* db, const std::string& asset_id,
                                                   const SidecarFingerprint& fingerprint) {
  sql::Statement store(db,
                       "INSERT INTO sidecar_fingerprints (asset_id, modified_ns, content_hash)\n"
                       "SELECT ?1, ?2, ?3 WHERE EXISTS (SELECT 1 FROM photo_assets WHERE id = ?1)\n"
                       "ON CONFLICT(asset_id) DO UPDATE SET modified_ns = excluded.modified_ns,\n"
                       "content_hash = excluded.content_hash");
  if (!store.ok()) return std::unexpected(store.error());
  store.bind(1, std::string_view(asset_id)).bind(3, fingerprint.content_hash);
  if (fingerprint.modified_ns) store.bind(2, *fingerprint.modified_ns);
  else store.bind_null(2);
  return store.run();
}

std::expected<void, std::string> record_written(sqlite3* db, const std::vector<WrittenSidecars>& written) {
  if (written.empty()) return {};
  sql::Transaction transaction(db);
  if (!transaction.begun()) return std::unexpected(transaction.begun().error());
  sql::Statement clear(db, "DELETE FROM sidecar_pending WHERE asset_id = ?1 AND seq = ?2");
  if (!clear.ok()) return std::unexpected(clear.error());
  for (const WrittenSidecars& w : written) {
    clear.reset();
    clear.bind(1, std::string_view(w.asset_id)).bind(2, w.seq);
    if (auto ok = clear.run(); !ok) return ok;
    if (auto ok = store_fingerprint(db, w.asset_id, w.fingerprint); !ok) return ok;
  }
  return transaction.commit();
}

}  // namespace loupewise::sidecars
