#include "preview/results.h"

#include <algorithm>
#include <utility>

#include "app/logging.h"

namespace loupewise::preview {
namespace {
constexpr std::string_view kTarget = "loupewise_lib::preview::pipeline";
}

void ResultBuffers::append_failure(const std::string& asset_id, const std::string& error) {
  log::warn(kTarget, "Preview failed for " + asset_id + ": " + error);
  {
    std::lock_guard lock(failed_mutex_);
    failed_.push_back({asset_id, error});
  }
  appended();
}

void ResultBuffers::append_ready(const std::string& asset_id, const std::string& thumbnail_path,
                                 const std::string& preview_path) {
  {
    std::lock_guard lock(ready_mutex_);
    ready_.push_back({asset_id, thumbnail_path, preview_path, std::nullopt, std::nullopt});
  }
  appended();
}

void ResultBuffers::attach_exif(const std::string& asset_id, const std::string& exif_json,
                                std::optional<int> camera_rating, std::optional<std::string> capture_instant,
                                std::optional<std::string> camera_body) {
  {
    std::lock_guard lock(ready_mutex_);
    auto entry = std::ranges::find(ready_, asset_id, &ReadyResult::asset_id);
    if (entry != ready_.end()) {
      entry->exif_json = exif_json;
      entry->camera_rating = camera_rating;
      entry->capture_instant = std::move(capture_instant);
      entry->camera_body = std::move(camera_body);
    } else {
      ready_.push_back({asset_id, "", "", exif_json, camera_rating, std::move(capture_instant), std::move(camera_body)});
    }
  }
  appended();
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

void ResultBuffers::append_evicted(std::vector<EvictedPreview> previews) {
  if (previews.empty()) return;
  std::lock_guard lock(evicted_mutex_);
  evicted_.insert(evicted_.end(), std::make_move_iterator(previews.begin()), std::make_move_iterator(previews.end()));
}

std::vector<EvictedPreview> ResultBuffers::take_evicted() {
  std::lock_guard lock(evicted_mutex_);
  return std::exchange(evicted_, {});
}

std::size_t ResultBuffers::evicted_count() const {
  std::lock_guard lock(evicted_mutex_);
  return evicted_.size();
}

}  // namespace loupewise::preview
