#include "library/rows.h"

#include <limits>
#include <optional>

namespace loupewise {
namespace {

// Reads the columns of the current row one after the other; the first
// problem is kept and later reads give empty values.
class RowReader {
 public:
  explicit RowReader(const sql::Statement& row) : row_(row) {}

  std::string text() {
    int col = next();
    if (row_.is_null(col)) {
      fail("Invalid column type Null at index: " + std::to_string(col));
      return {};
    }
    return row_.text(col);
  }
  std::optional<std::string> optional_text() { return row_.optional_text(next()); }
  std::int64_t int64() {
    int col = next();
    if (row_.is_null(col)) {
      fail("Invalid column type Null at index: " + std::to_string(col));
      return 0;
    }
    return row_.int64(col);
  }
  std::int32_t int32() { return narrow(int64(), col_ - 1); }
  std::optional<std::int32_t> optional_int32() {
    int col = next();
    if (row_.is_null(col)) return std::nullopt;
    return narrow(row_.int64(col), col);
  }

  template <typename T>
  std::expected<T, std::string> result(T value) const {
    if (!error_.empty()) return std::unexpected(error_);
    return value;
  }

 private:
  int next() { return col_++; }
  void fail(std::string message) {
    if (error_.empty()) error_ = std::move(message);
  }
  std::int32_t narrow(std::int64_t value, int col) {
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
      fail("Integer " + std::to_string(value) + " out of range at index " + std::to_string(col));
      return 0;
    }
    return static_cast<std::int32_t>(value);
  }

  const sql::Statement& row_;
  int col_ = 0;
  std::string error_;
};

}  // namespace

std::expected<LibraryFolder, std::string> read_folder_row(const sql::Statement& row) {
  RowReader r(row);
  LibraryFolder f;
  f.id = r.text();
  f.root_path = r.text();
  f.display_name = r.text();
  f.scan_status = r.text();
  f.total_count = r.int32();
  f.processed_count = r.int32();
  f.raw_count = r.int32();
  f.jpeg_count = r.int32();
  f.last_opened_at = r.optional_text();
  f.created_at = r.text();
  f.updated_at = r.text();
  f.sort_order = r.text();
  return r.result(std::move(f));
}

std::expected<PhotoAsset, std::string> read_asset_row(const sql::Statement& row) {
  RowReader r(row);
  PhotoAsset a;
  a.id = r.text();
  a.folder_id = r.text();
  a.absolute_path = r.text();
  a.normalized_path = r.text();
  a.file_name = r.text();
  a.extension = r.text();
  a.media_type = media_type_or_default(r.text());
  a.file_size = static_cast<double>(r.int64());
  a.modified_at = r.text();
  a.capture_time = r.optional_text();
  a.capture_time_source = r.optional_text();
  a.camera_body = r.optional_text();
  a.width = r.optional_int32();
  a.height = r.optional_int32();
  a.orientation = r.optional_int32();
  a.rating_tag = rating_tag_or_default(r.text());
  a.stars = checked_stars(r.int64()).value_or(0);
  a.color_label = color_label_or_default(r.text());
  a.preview_status = preview_status_or_default(r.text());
  a.thumbnail_cache_path = r.optional_text();
  a.preview_cache_path = r.optional_text();
  a.detail_cache_path = r.optional_text();
  a.error_code = r.optional_text();
  a.file_state = file_state_or_default(r.text());
  a.file_error = r.optional_text();
  a.paired_asset_id = r.optional_text();
  a.paired_extension = r.optional_text();
  return r.result(std::move(a));
}

std::expected<ExifMetadata, std::string> read_exif_row(const sql::Statement& row) {
  RowReader r(row);
  ExifMetadata e;
  e.asset_id = r.text();
  e.camera_make = r.optional_text();
  e.camera_model = r.optional_text();
  e.lens_model = r.optional_text();
  e.shutter_speed = r.optional_text();
  e.aperture = r.optional_text();
  e.iso = r.optional_int32();
  e.focal_length = r.optional_text();
  e.exposure_compensation = r.optional_text();
  e.capture_time = r.optional_text();
  e.original_file_name = r.optional_text();
  return r.result(std::move(e));
}

std::expected<PhotoAsset, std::string> find_photo_asset(sqlite3* db, std::string_view asset_id) {
  sql::Statement q(db, std::string(kAssetSelect) + "FROM photo_assets WHERE id = ?1");
  q.bind(1, asset_id);
  auto row = q.step();
  if (!row) return std::unexpected(row.error());
  if (!*row) return std::unexpected(std::string(kNoRowsMessage));
  return read_asset_row(q);
}

}  // namespace loupewise
