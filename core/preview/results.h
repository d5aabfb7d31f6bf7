#pragma once
// The workers' results waiting to be written into the catalogue: one buffer
// of ready entries and one of failures, each behind its own lock, held only
// to append, count or take everything.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "preview/cache.h"

namespace loupewise::preview {

// A preview (thumbnail and preview paths) and/or an EXIF record (JSON text).
// An empty thumbnail path means the entry carries only EXIF text.
struct ReadyResult {
  std::string asset_id;
  std::string thumbnail_path;
  std::string preview_path;
  std::optional<std::string> exif_json;
  // The stars the camera stored in the file, carried with the EXIF text.
  std::optional<int> camera_rating;
  // When and with which body the picture was taken, when the EXIF says.
  std::optional<std::string> capture_instant;
  std::optional<std::string> camera_body;
};

struct FailedResult {
  std::string asset_id;
  std::string error;
};

class ResultBuffers {
 public:
  // `wake` is called after every append, outside the buffers' locks. Set
  // it before anything appends.
  void on_append(std::function<void()> wake) { wake_ = std::move(wake); }

  // Logs "Preview failed for {asset id}: {error}" (warn) and appends.
  void append_failure(const std::string& asset_id, const std::string& error);

  // Appends a ready entry without EXIF text.
  void append_ready(const std::string& asset_id, const std::string& thumbnail_path, const std::string& preview_path);

  // Sets the EXIF text (and the camera's stars, capture time and body) of the first waiting entry
  // of the asset, or appends an EXIF-only entry when none waits.
  void attach_exif(const std::string& asset_id, const std::string& exif_json,
                   std::optional<int> camera_rating = std::nullopt,
                   std::optional<std::string> capture_instant = std::nullopt,
                   std::optional<std::string> camera_body = std::nullopt);

  // Takes every entry, leaving the buffer empty.
  std::vector<FailedResult> take_failures();
  std::vector<ReadyResult> take_ready();

  std::size_t failure_count() const;
  std::size_t ready_count() const;

  // Assets whose previews the cache removed to keep within its limit: the
  // flush sends them back to pending. Appended and taken all at once.
  void append_evicted(std::vector<EvictedPreview> previews);
  std::vector<EvictedPreview> take_evicted();
  std::size_t evicted_count() const;

 private:
  void appended() const {
    if (wake_) wake_();
  }

  std::function<void()> wake_;
  mutable std::mutex failed_mutex_;
  std::vector<FailedResult> failed_;
  mutable std::mutex ready_mutex_;
  std::vector<ReadyResult> ready_;
  mutable std::mutex evicted_mutex_;
  std::vector<EvictedPreview> evicted_;
};

}  // namespace loupewise::preview
