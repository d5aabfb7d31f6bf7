#pragma once
// Embedded preview extraction: the picture a RAW file is shown by.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace loupewise::preview {

// The window through which a RAW file is searched.
inline constexpr std::size_t kReadWindow = std::size_t{256} << 10;

// How an extraction went, for tests and benchmarks.
struct ExtractionReport {
  std::size_t bytes_read = 0;  // bytes read from the file, directories and JPEG included
  bool by_structure = false;   // chosen from the file's structure, not by searching it whole
  std::size_t begin = 0;       // where the JPEG lies in the file
  std::size_t end = 0;
};

// Returns the embedded JPEG of the file at `path`: chosen from the file's
// structure when it can be (reading its directories and the JPEG only),
// otherwise by reading the whole file once; both choose the same JPEG. A path whose
// extension is jpg or jpeg (any case) is returned whole, unchecked. Only the
// chosen JPEG is held in memory, besides a window of `window` bytes. Errors:
// "Cannot read JPEG: {io error}", "Cannot read file: {io error}",
// "No embedded JPEG in RAF", "No embedded JPEG found". Logs nothing.
std::expected<std::vector<std::uint8_t>, std::string> extract_embedded_jpeg(const std::filesystem::path& path,
                                                                            std::size_t window = kReadWindow,
                                                                            ExtractionReport* report = nullptr);

}  // namespace loupewise::preview
