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

// Reads the file at `path` once and returns its embedded JPEG. A path whose
// extension is jpg or jpeg (any case) is returned whole, unchecked. Only the
// chosen JPEG is held in memory, besides a window of `window` bytes. Errors:
// "Cannot read JPEG: {io error}", "Cannot read file: {io error}",
// "No embedded JPEG in RAF", "No embedded JPEG found". Logs nothing.
std::expected<std::vector<std::uint8_t>, std::string> extract_embedded_jpeg(const std::filesystem::path& path,
                                                                            std::size_t window = kReadWindow);

}  // namespace loupewise::preview
