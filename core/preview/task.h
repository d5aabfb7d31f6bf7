#pragma once
// What a worker does with one preview task: decide the picture the asset is
// shown by, read its EXIF record, and leave both in the result buffers.
#include <optional>
#include <string>

#include "preview/cache.h"
#include "preview/exif_value.h"
#include "preview/results.h"
#include "preview/scheduler.h"

namespace loupewise::preview {

// A JPEG or other asset is ready at once with its own path. A RAW asset gets
// its embedded JPEG written into the cache (a failed write drops the result
// silently; the asset stays pending), or a failure result. The EXIF record
// comes from the extracted preview, or from the file itself when the preview
// carries none or extraction failed.
void process_preview_task(const PreviewTask& task, CacheRoot& cache, ResultBuffers& results);

// The file reader inside a guard: anything the reader throws is logged as
// "EXIF extractor panicked for {asset id}: {message}" and gives no record.
std::optional<ExtractedExif> read_exif_file_guarded(const std::string& path, const std::string& asset_id);

// Writes the record's JSON into the cache and attaches it to the asset's
// waiting result. A failed write drops the record without a message.
void hand_on_exif(const std::string& asset_id, const ExtractedExif& record, CacheRoot& cache, ResultBuffers& results);

}  // namespace loupewise::preview
