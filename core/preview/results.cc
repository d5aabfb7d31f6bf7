#include "preview/results.h"

#include <utility>

#include "app/logging.h"

namespace loupewise::preview {
namespace {
constexpr std::string_view kTarget = "loupewise_lib::preview::pipeline";
}

void ResultBuffers::append_failure(const std::string& asset_id, const std::string& error) {
  log::warn(kTarget, "Preview failed for " + asset_id + ": " + error);
  std::lock_guard lock(failed_mutex_);
  failed_.push_back({asset_id, error});
}

void ResultBuffers::append_ready(const std::string& asset_id, const std::string& thumbnail_path,
                                 const std::string& preview_path) {
  std::lock_guard lock(ready_mutex_);
  ready_.push_back({asset_id, thumbnail_path, preview_path, std::nullopt});
}

void ResultBuffers::attach_exif(const std::string& asset_id, const std::string& exif_json,
                                std::optional<int> camera_rating, std::optional<std::string> capture_instant,
                                std::optional<std::string> camera_body) {
  std::lock_guard lock(ready_mutex_);
  for (auto& entry : ready_) {
    if (entry.asset_id == asset_id) {
      entry.exif_json = exif_json;
      entry.camera_rating = camera_rating;
      entry.capture_instant = std::move(capture_instant);
      entry.camera_body = std::move(camera_body);
      return;
    }
  }
  ready_.push_back({asset_id, "", "", exif_json, camera_rating, std::move(capture_instant), std::move(camera_body)});
}

std::vector<FailedResult> ResultBuffers::take_failures() {
  std::lock_guard lock(failed_mutex_);
  return std::exchange(failed_, {});
}

std::vector<ReadyResult> ResultBuffers::take_ready() {
  std::lock_guard lock(ready_mutex_);
  return std::exchange(ready_, {});
}

std::size_t ResultBuffers::failure_count() const {
  std::lock_guard lock(failed_mutex_);
  return failed_.size();
}

std::size_t ResultBuffers::ready_count() const {
  std::lock_guard lock(ready_mutex_);
  return ready_.size();
}

}  // namespace loupewise::preview
