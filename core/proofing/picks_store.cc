#include "proofing/picks_store.h"

#include "app/clock.h"
#include "catalog/db_state.h"
#include "catalog/sqlite.h"

namespace loupewise::proofing {
namespace {

constexpr char kFolderKnown[] = "EXISTS (SELECT 1 FROM library_folders WHERE id = ?1)";

std::expected<void, std::string> write_link(sqlite3* db, const std::string& folder_id,
                                            const std::optional<FolderLink>& link, bool replace) {
  std::string sql = std::string(replace ? "INSERT OR REPLACE" : "INSERT OR IGNORE") +
                    " INTO proofing_project_links (folder_id, project_id, slug, code) SELECT ?1, ?2, ?3, ?4 WHERE " +
                    kFolderKnown;
  sql::Statement insert(db, sql);
  insert.bind(1, std::string_view(folder_id));
  if (link) {
    insert.bind(2, std::string_view(link->project_id)).bind(3, std::string_view(link->slug)).bind(4, link->code);
  } else {
    insert.bind_null(2).bind_null(3).bind_null(4);
  }
  return insert.run();
}

std::expected<void, std::string> write_selection(sqlite3* db, const std::string& folder_id,
                                                 const std::optional<Json>& selection, const std::string& synced_at,
                                                 bool replace) {
  std::string sql = std::string(replace ? "INSERT OR REPLACE" : "INSERT OR IGNORE") +
                    " INTO client_selections (folder_id, selection, synced_at) SELECT ?1, ?2, ?3 WHERE " +
                    kFolderKnown;
  sql::Statement insert(db, sql);
  insert.bind(1, std::string_view(folder_id)).bind(3, std::string_view(synced_at));
  const std::string text = selection ? json_text(*selection) : std::string();
  if (selection) {
    insert.bind(2, std::string_view(text));
  } else {
    insert.bind_null(2);
  }
  return insert.run();
}

// The member `key` of `value`, null when absent.
const Json& member(const Json& value, const char* key) {
  static const Json kNull;
  auto found = value.find(key);
  return found == value.end() ? kNull : *found;
}

// The link of an old record entry; nullopt inside for null, none for a wrong shape.
std::optional<std::optional<FolderLink>> link_of(const Json& value) {
  if (value.is_null()) return std::optional<FolderLink>{};
  if (!value.is_object()) return std::nullopt;
  const Json& project_id = member(value, "projectId");
  const Json& slug = member(value, "slug");
  const Json& code = member(value, "code");
  if (!project_id.is_string() || !slug.is_string() || !(code.is_null() || code.is_string())) return std::nullopt;
  return std::optional<FolderLink>{FolderLink{project_id.get<std::string>(), slug.get<std::string>(),
                                              code.is_string() ? std::optional(code.get<std::string>()) : std::nullopt}};
}

bool selection_shaped(const Json& value) { return value.is_object() && member(value, "photos").is_array(); }

}  // namespace

std::expected<void, std::string> store_link(DbState& db, const std::string& folder_id,
                                            const std::optional<FolderLink>& link) {
  auto guard = db.lock();
  return write_link(guard.get(), folder_id, link, true);
}

std::expected<void, std::string> store_selection(DbState& db, const std::string& folder_id,
                                                 const std::optional<Json>& selection, const std::string& synced_at) {
  auto guard = db.lock();
  return write_selection(guard.get(), folder_id, selection, synced_at, true);
}

std::expected<Json, std::string> read_picks(DbState& db) {
  auto guard = db.lock();
  Json links = Json::object();
  sql::Statement link_rows(guard.get(), "SELECT folder_id, project_id, slug, code FROM proofing_project_links");
  for (;;) {
    auto row = link_rows.step();
    if (!row) return std::unexpected("Query error: " + row.error());
    if (!*row) break;
    links[link_rows.text(0)] = link_rows.is_null(1) ? Json(nullptr)
                                                    : Json{{"projectId", link_rows.text(1)},
                                                           {"slug", link_rows.text(2)},
                                                           {"code", link_rows.is_null(3) ? Json(nullptr) : Json(link_rows.text(3))}};
  }
  Json selections = Json::object();
  sql::Statement selection_rows(guard.get(), "SELECT folder_id, selection, synced_at FROM client_selections");
  for (;;) {
    auto row = selection_rows.step();
    if (!row) return std::unexpected("Query error: " + row.error());
    if (!*row) break;
    Json selection = selection_rows.is_null(1) ? Json(nullptr) : Json::parse(selection_rows.text(1), nullptr, false);
    if (selection.is_object()) selection["syncedAt"] = selection_rows.text(2);
    selections[selection_rows.text(0)] = selection.is_object() ? selection : Json(nullptr);
  }
  return Json{{"links", std::move(links)}, {"selections", std::move(selections)}};
}

std::expected<int, std::string> import_picks(DbState& db, const Json& links, const Json& selections) {
  auto guard = db.lock();
  sqlite3* handle = guard.get();
  sql::Transaction transaction(handle, sql::Transaction::Kind::Immediate);
  if (auto begun = transaction.begun(); !begun) return std::unexpected(begun.error());
  int stored = 0;
  auto count = [&] { stored += sqlite3_changes(handle); };
  if (links.is_object())
    for (const auto& [folder_id, value] : links.items())
      if (auto link = link_of(value)) {
        if (auto ok = write_link(handle, folder_id, *link, false); !ok) return std::unexpected(ok.error());
        count();
      }
  if (selections.is_object())
    for (const auto& [folder_id, value] : selections.items()) {
      if (!value.is_null() && !selection_shaped(value)) continue;
      std::optional<Json> selection;
      std::string synced_at = catalogue_now() + "Z";
      if (!value.is_null()) {
        selection = value;
        if (const Json& at = member(value, "syncedAt"); at.is_string()) synced_at = at.get<std::string>();
        selection->erase("syncedAt");
      }
      if (auto ok = write_selection(handle, folder_id, selection, synced_at, false); !ok) return std::unexpected(ok.error());
      count();
    }
  if (auto ok = transaction.commit(); !ok) return std::unexpected(ok.error());
  return stored;
}

}  // namespace loupewise::proofing
