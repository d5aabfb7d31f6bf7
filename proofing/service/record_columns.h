#pragma once
// The column lists both record stores read projects and photos with (the
// same tables in SQLite and PostgreSQL), in the order their readers expect.
#include <string_view>

namespace loupewise::proofing {

constexpr std::string_view kProjectColumns =
    "p.id, p.user_id, p.slug, p.name, p.selection_limit, p.source_folder_path, p.source_folder_id, p.status, "
    "p.submitted_at, p.access_code, p.access_code_created_at, p.created_at, p.updated_at, "
    "(SELECT COUNT(*) FROM photos WHERE project_id = p.id), p.expires_at, p.client_download";

constexpr std::string_view kPhotoColumns =
    "id, project_id, original_file_name, blob_key, etag, byte_size, width, height, created_at, thumbnail_key, asset_id";

}  // namespace loupewise::proofing
