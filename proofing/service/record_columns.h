#pragma once
// The column lists both record stores read projects and photos with (the
// same tables in SQLite and PostgreSQL), in the order their readers expect.
#include <string>
#include <string_view>

namespace loupewise::proofing {

namespace record_columns_detail {
inline constexpr std::string_view kProjectLead =
    "p.id, p.user_id, p.slug, p.name, p.selection_limit, p.source_folder_path, p.source_folder_id, p.status, "
    "p.submitted_at, p.access_code, p.access_code_created_at, p.created_at, p.updated_at, ";
inline constexpr std::string_view kProjectTail = ", p.expires_at, p.client_download";
}  // namespace record_columns_detail

// A project with its photos counted.
inline const std::string kProjectColumns = std::string(record_columns_detail::kProjectLead) +
                                           "(SELECT COUNT(*) FROM photos WHERE project_id = p.id)" +
                                           std::string(record_columns_detail::kProjectTail);

// A project without the count (photo_count reads 0), for the client's
// requests that never show it: counting a large project's photos on every
// request costs more than the rest of the read.
inline const std::string kUncountedProjectColumns = std::string(record_columns_detail::kProjectLead) + "0" +
                                                    std::string(record_columns_detail::kProjectTail);

constexpr std::string_view kPhotoColumns =
    "id, project_id, original_file_name, blob_key, etag, byte_size, width, height, created_at, thumbnail_key, asset_id";

// kPhotoColumns of the photos table under the name `ph`.
constexpr std::string_view kJoinedPhotoColumns =
    "ph.id, ph.project_id, ph.original_file_name, ph.blob_key, ph.etag, ph.byte_size, ph.width, ph.height, "
    "ph.created_at, ph.thumbnail_key, ph.asset_id";

// A live client session's columns after a project's (uncounted) ones, read
// by the session's token hash ($1 or ?1) and the time ($2 or ?2).
constexpr std::string_view kSessionAfterProject =
    ", s.id, s.project_id, s.source, s.created_at, s.expires_at, s.person FROM client_sessions s "
    "JOIN projects p ON p.id = s.project_id WHERE s.token_hash = ";

// Where the session columns start in that row.
constexpr int kSessionColumn = 16;

}  // namespace loupewise::proofing
