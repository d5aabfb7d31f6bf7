#pragma once
// The web copy of a picked photo: the service's picture fetched by the back
// end, checked and re-encoded with our own JPEG encoder, and kept in the
// preview cache's folder, so that the page shows only a file of ours.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>

namespace loupewise::proofing {

// The most bytes a picture from the service may have.
inline constexpr std::size_t kPictureAnswerLimit = 8u * 1024 * 1024;

// The long side a web copy is kept at, at most.
inline constexpr int kWebCopyLongSide = 2048;

// The file in `previews_dir` that holds the web copy of the picture at
// `url`; the same for every address of one picture (its query, which
// carries the service's grant, does not count).
std::filesystem::path web_copy_file(const std::filesystem::path& previews_dir, const std::string& url);

// The path of the web copy of the picture at `url`, fetched once: `url`
// must lie under `base_url` (the service), the answer must be a success of
// at most kPictureAnswerLimit bytes and a JPEG that decodes; it is written
// re-encoded. The error text says which of these failed; nothing is stored then.
std::expected<std::filesystem::path, std::string> web_copy(const std::string& base_url, const std::string& url,
                                                           const std::filesystem::path& previews_dir);

}  // namespace loupewise::proofing
