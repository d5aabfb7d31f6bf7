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

// A JPEG or other asset is ready at once with its own path, or fails when
// its file cannot be opened ("File not found: {path}", "File not readable:
// {path}: {error}"). A RAW asset gets its embedded JPEG written into the
// cache, or a failure result (no embedded JPEG, or the cache write's error);
// a written preview may make the cache evict others, which are handed on as
// evicted. The EXIF record comes from the extracted preview, or from the file
// itself when the preview carries none or extraction failed.
void process_preview_task(const PreviewTask& task, CacheRoot& cache, ResultBuffers& results);

// Why the file at `path` cannot be opened for reading; nothing when it can.
std::optional<std::string> unreadable_reason(const std::string& path);

// The file reader inside a guard: anything the reader throws is logged as
// "EXIF extractor panicked for {asset id}: {message}" and gives no record.
std::optional<ExtractedExif> read_exif_file_guarded(const std::string& path, const std::string& asset_id);

// Writes the record's JSON into the cache and attaches it to the asset's
// waiting result. A failed write is logged; the record is attached all the
// same (the catalogue's row is what the page reads).
void hand_on_exif(const std::string& asset_id, const ExtractedExif& record, CacheRoot& cache, ResultBuffers& results);

}  // namespace loupewise::preview
