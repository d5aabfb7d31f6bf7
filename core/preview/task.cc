#include "preview/task.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/logging.h"
#include "preview/exif_json.h"
#include "preview/exif_reader.h"
#include "preview/extractor.h"
#include "preview/heif_thumbnail.h"

namespace loupewise::preview {
namespace {

constexpr std::string_view kTarget = "loupewise_lib::preview::scheduler";
constexpr std::string_view kExifTarget = "loupewise_lib::preview::extractor";

}  // namespace

std::optional<ExtractedExif> read_exif_file_guarded(const std::string& path, const std::string& asset_id) {
  std::string message;
  try {
    return read_exif_file(path);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown panic in EXIF extractor";
  }
  log::warn(kExifTarget, "EXIF extractor panicked for " + asset_id + ": " + message);
  return std::nullopt;
}

void hand_on_exif(const std::string& asset_id, const ExtractedExif& record, CacheRoot& cache, ResultBuffers& results) {
  std::string json = exif_json_text(asset_id, record);
  auto written = cache.write_exif(asset_id, json, [&] {
    results.attach_exif(asset_id, json, record.camera_rating, record.capture_instant, record.camera_body);
  });
  if (written) return;
  // The catalogue's EXIF row is the record that counts; the file is a copy.
  log::warn(kExifTarget, "EXIF of " + asset_id + " not cached: " + written.error());
  results.attach_exif(asset_id, json, record.camera_rating, record.capture_instant, record.camera_body);
}

std::optional<std::string> unreadable_reason(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return std::nullopt;
  }
  const int code = errno;
  if (code == ENOENT || code == ENOTDIR) return "File not found: " + path;
  return "File not readable: " + path + ": " + std::strerror(code);
}

void process_preview_task(const PreviewTask& task, CacheRoot& cache, ResultBuffers& results) {
  auto hand_on_file_exif = [&] {
    if (auto record = read_exif_file_guarded(task.absolute_path, task.asset_id))
      hand_on_exif(task.asset_id, *record, cache, results);
  };

  const bool heif = task.media_type != "raw" && is_heif_file(task.absolute_path);
  if (task.media_type != "raw" && !heif) {
    // A file deleted or locked since the scan fails rather than being
    // called ready under a path nothing can show.
    if (auto reason = unreadable_reason(task.absolute_path)) {
      results.append_failure(task.asset_id, *reason);
      return;
    }
    // The file is its own preview, at exactly the path the scan stored.
    results.append_ready(task.asset_id, task.absolute_path, task.absolute_path);
    hand_on_file_exif();
    return;
  }

  // The web view shows no HEIF: its preview is the JPEG thumbnail of its
  // EXIF block, when the camera wrote one.
  auto jpeg = heif ? heif_exif_thumbnail(task.absolute_path) : extract_embedded_jpeg(task.absolute_path);
  if (!jpeg) {
    log::warn(kTarget, "No embedded JPEG in " + task.asset_id + ": " + jpeg.error());
    results.append_failure(task.asset_id, jpeg.error());
    hand_on_file_exif();
    return;
  }
  log::debug(kTarget, "Extracted " + std::to_string(jpeg->size()) + " bytes JPEG from " + task.asset_id + " in \"" +
                          std::filesystem::path(task.absolute_path).filename().string() + "\"");
  auto preview_exif = heif ? std::nullopt : read_exif_bytes(Bytes(*jpeg));
  auto written = cache.write_preview(task.asset_id, Bytes(*jpeg), [&](const std::string& path) {
    // Thumbnail and preview name the one file: the page shows either path.
    results.append_ready(task.asset_id, path, path);
  });
  if (!written) results.append_failure(task.asset_id, written.error());
  else results.append_evicted(cache.evict_over_limit());
  // Most cameras leave EXIF out of the preview they embed: the RAW file
  // itself then holds the camera and exposure data.
  if (preview_exif) hand_on_exif(task.asset_id, *preview_exif, cache, results);
  else hand_on_file_exif();
}

}  // namespace loupewise::preview
