#pragma once
// The proof of a photo within a byte limit: the JPEG sent to the proofing
// service for one catalogued photo.
#include <cstddef>
#include <expected>
#include <string>

namespace loupewise::proofing {

// The most bytes one uploaded photo has.
inline constexpr std::size_t kProofByteLimit = 204'800;

// The long side the re-encoded proofs start from: a client picks on a
// screen, and a larger picture would not fit the limit without losing more
// to the quality than it gains in size.
inline constexpr int kProofLongSide = 2048;

// The JPEG to upload for the JPEG bytes `jpeg`: unchanged when within
// `limit`; else re-encoded upright from kProofLongSide, shrinking the sides
// by 0.85 per attempt (at most 8 attempts, none with a side below 320), each
// at the highest quality that fits (0.92 first, then searched down to 0.35,
// 0.3 as the last resort); when nothing fits, the smallest attempt. Fails
// when the bytes are not a JPEG it can decode.
std::expected<std::string, std::string> proof_within(const std::string& jpeg, std::size_t limit = kProofByteLimit);

// The bytes of a preview file (a cached preview or a JPEG of the library);
// a file above 256 MiB is not a preview and is refused.
std::expected<std::string, std::string> read_preview_file(const std::string& path);

// The same for the file at `path` (a cached preview or a JPEG of the library).
std::expected<std::string, std::string> proof_of_file(const std::string& path, std::size_t limit = kProofByteLimit);

}  // namespace loupewise::proofing
