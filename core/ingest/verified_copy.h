#pragma once
// One card file copied to one or more destinations in one pass: read from
// the card once, written to a hidden temporary file beside each final
// name, each copy read back from the medium (not the page cache) and
// checked against the card's bytes with XXH3, then renamed into place
// without replacing anything. The card is only read.
#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "workflows/copy_file_parts.h"

namespace loupewise::ingest {

enum class CopyProblem {
  Source,       // the card file could not be opened or read (errno in `error`)
  Destination,  // a copy could not be written, flushed or named
  Full,         // a destination has no room left
  Mismatch,     // a copy read back differed from the card twice
  Taken,        // a final name was taken meanwhile; nothing was overwritten
  Cancelled,
};

struct CopyError {
  CopyProblem problem = CopyProblem::Destination;
  int error = 0;  // errno, where there is one
  std::string message;
};

// What the copy may be told and asked while it runs.
struct CopyControl {
  const std::atomic<bool>* cancel = nullptr;  // checked between chunks
  // Called with the card bytes read so far for this file.
  std::function<void(std::uint64_t)> on_bytes;
  // Test hook: sees each chunk of `source` as it goes to destination
  // `index` on write attempt `attempt` (0, then 1 for the retry) and may
  // change it.
  std::function<void(const std::filesystem::path& source, std::size_t index, int attempt, std::span<char> chunk)>
      tamper;
};

struct CopyDone {
  std::uint64_t hash = 0;       // XXH3-64 of the card's bytes
  std::uint64_t bytes_read = 0;  // card bytes read, the retries' included
  int retried = 0;              // copies that were written a second time
};

// The first half of a copy: the card file read once and written to a
// temporary file beside each destination, its hash taken on the way.
struct WrittenCopies {
  copy_parts::Fd source;
  struct stat stat {};
  std::filesystem::path source_path;
  std::vector<std::filesystem::path> destinations;
  std::vector<std::optional<copy_parts::TempCopy>> temps;  // removed when it goes, unless placed
  CopyDone done;
};

// Reads `source` once and writes it to a temporary file beside every path
// of `destinations` (their folders must exist). Nothing is flushed,
// verified or named yet.
std::expected<WrittenCopies, CopyError> write_copies(const std::filesystem::path& source,
                                                     std::span<const std::filesystem::path> destinations,
                                                     const CopyControl& control = {});

// The second half: flushes the temporary files, reads each back from the
// medium and checks it against the card's hash (a wrong one is written once
// more from the card), then names them without replacing anything. On
// failure the temporary files go with `written`.
std::expected<CopyDone, CopyError> finish_copies(WrittenCopies& written, const CopyControl& control = {});

// Both halves at once: copies `source` to every path of `destinations` (their folders must
// exist), each of which must be free. The copies keep the source's
// modification time and permission bits (less the umask). All or nothing:
// either every copy is verified and in place, or none is and the temporary
// files are gone. A copy that reads back wrong is written once more from
// the card; a second mismatch fails the file.
std::expected<CopyDone, CopyError> copy_verified(const std::filesystem::path& source,
                                                 std::span<const std::filesystem::path> destinations,
                                                 const CopyControl& control = {});

// XXH3-64 of a file's bytes as they are on the medium: its cached pages
// are dropped first and it is read with O_DIRECT where the file system
// allows. The errno on failure.
std::expected<std::uint64_t, int> hash_from_medium(const std::filesystem::path& path);

}  // namespace loupewise::ingest
