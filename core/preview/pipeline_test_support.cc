#include "preview/pipeline_test_support.h"

#include <thread>

#include "app/logging.h"
#include "catalog/db_state.h"

namespace loupewise::preview::testing_support {

CoreFixture::CoreFixture(const std::filesystem::path& app_dir)
    : host_(app_dir.empty() ? tmp_.path() / "app" : app_dir) {
  std::filesystem::create_directories(photos());
  log::init(nullptr, [this](std::string_view line) {
    std::lock_guard lock(lines_mutex_);
    lines_.emplace_back(line);
  });
  auto core = start_core(host_);
  if (!core) throw std::runtime_error(core.error());
  core_.emplace(std::move(*core));
}

CoreFixture::~CoreFixture() {
  core_.reset();  // stops the preview engine before the host and folder go
  log::init(stderr);
}

void CoreFixture::add_folder(const std::string& id) {
  auto guard = core_->db->lock();
  sql::Statement s(guard.get(), "INSERT INTO library_folders (id, root_path, display_name) VALUES (?1, ?2, 'photos')");
  (void)s.bind(1, std::string_view(id)).bind(2, std::string_view(photos().string())).run();
}

void CoreFixture::add_asset(const std::string& folder, const std::string& id, const std::filesystem::path& path,
                            const std::string& media_type) {
  auto guard = core_->db->lock();
  sql::Statement s(guard.get(),
                   "INSERT INTO photo_assets (id, folder_id, absolute_path, normalized_path, file_name, extension, "
                   "media_type, file_size, modified_at) VALUES (?1, ?2, ?3, ?3, ?4, ?5, ?6, 0, '2026-01-01T00:00:00')");
  std::string ext = path.extension().string();
  if (!ext.empty()) ext.erase(0, 1);
  (void)s.bind(1, std::string_view(id))
      .bind(2, std::string_view(folder))
      .bind(3, std::string_view(path.string()))
      .bind(4, std::string_view(path.filename().string()))
      .bind(5, std::string_view(ext))
      .bind(6, std::string_view(media_type))
      .run();
}

void CoreFixture::set_asset(const std::string& id, const std::string& status,
                            const std::optional<std::string>& thumbnail, const std::optional<std::string>& preview) {
  auto guard = core_->db->lock();
  sql::Statement s(guard.get(),
                   "UPDATE photo_assets SET preview_status = ?1, thumbnail_cache_path = ?2, preview_cache_path = ?3, "
                   "detail_cache_path = 'detail', error_code = 'old' WHERE id = ?4");
  (void)s.bind(1, std::string_view(status)).bind(2, thumbnail).bind(3, preview).bind(4, std::string_view(id)).run();
}

AssetRow CoreFixture::asset(const std::string& id) {
  auto guard = core_->db->lock();
  sql::Statement s(guard.get(),
                   "SELECT preview_status, thumbnail_cache_path, preview_cache_path, detail_cache_path, error_code "
                   "FROM photo_assets WHERE id = ?1");
  s.bind(1, std::string_view(id));
  if (!s.step().value_or(false)) return {"<missing>", {}, {}, {}, {}};
  return {s.text(0), s.optional_text(1), s.optional_text(2), s.optional_text(3), s.optional_text(4)};
}

std::optional<ExifRow> CoreFixture::exif_row(const std::string& id) {
  auto guard = core_->db->lock();
  sql::Statement s(guard.get(), "SELECT * FROM exif_metadata WHERE asset_id = ?1");
  s.bind(1, std::string_view(id));
  if (!s.step().value_or(false)) return std::nullopt;
  ExifRow out;
  static const char* kColumns[] = {"asset_id",     "camera_make", "camera_model", "lens_model",
                                   "shutter_speed", "aperture",    "iso",          "focal_length",
                                   "exposure_compensation", "capture_time", "original_file_name"};
  for (int i = 0; i < 11; ++i) out.emplace_back(kColumns[i], s.optional_text(i));
  return out;
}

Outcome CoreFixture::invoke(const std::string& command, const Json& args) {
  return core_->dispatcher->invoke(command, args);
}

std::vector<Json> CoreFixture::events(const std::string& name) const {
  std::vector<Json> out;
  for (const auto& e : host_.events())
    if (e.name == name) out.push_back(e.payload);
  return out;
}

std::vector<std::string> CoreFixture::event_names() const {
  std::vector<std::string> out;
  for (const auto& e : host_.events()) out.push_back(e.name);
  return out;
}

bool CoreFixture::wait_for(const std::string& name, std::size_t count, std::chrono::milliseconds timeout) const {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    if (events(name).size() >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool CoreFixture::logged(std::string_view text) const {
  std::lock_guard lock(lines_mutex_);
  for (const auto& l : lines_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace loupewise::preview::testing_support
