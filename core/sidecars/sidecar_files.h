#pragma once
// Sidecar files beside camera files: which sidecar belongs to which file,
// reading one safely and replacing one without ever losing it.
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/records.h"

namespace loupewise::sidecars {

// What one listing of a folder tells about its sidecars: the names of its
// entries ending in ".xmp" (any case, whatever their type) and, by stem, how many RAW files
// share that stem.
struct FolderIndex {
  std::set<std::string> xmp_names;
  std::map<std::string, int> raw_stems;
};

// Lists `folder` (not entered further, links not followed). Fails with the
// system's reason when the folder cannot be listed.
std::expected<FolderIndex, std::string> index_folder(const std::filesystem::path& folder);

// The sidecars that hold the rating of `file` (a RAW or JPEG file of the
// indexed folder), in the order they are read: "<stem>.xmp" (or the
// existing "<stem>.XMP"), and "<file>.<ext>.xmp" when that one exists.
// When the stem's sidecar would be shared — another RAW file of the same
// stem, or, for a JPEG, any RAW file of its stem — only "<file>.<ext>.xmp"
// is named.
std::vector<std::filesystem::path> sidecars_of(const std::filesystem::path& file, MediaType media_type,
                                               const FolderIndex& index);

// True when `file`'s stem sidecar is shared with another file, so that
// sidecars_of names "<file>.<ext>.xmp" alone.
bool stem_is_shared(const std::filesystem::path& file, MediaType media_type, const FolderIndex& index);

// The text of the sidecar at `path`: nothing when no file is there; an error
// (and nothing read) when the name is a link, a folder or anything but a
// regular file, when it is larger than kMaxSidecarBytes or cannot be read.
std::expected<std::optional<std::string>, std::string> read_sidecar(const std::filesystem::path& path);

// Replaces (or creates) the sidecar at `path` with `text`: written to a
// temporary file in the same folder, flushed, and renamed over the old one,
// so a reader sees the old text or the new one, never a part. A link, a
// folder or any other non-regular file at `path` is refused and left alone;
// on failure the temporary file is removed.
std::expected<void, std::string> replace_sidecar(const std::filesystem::path& path, std::string_view text);

// Writes the rating `tag` of `file` into each of its sidecars (sidecars_of),
// merging with what each holds (merge_rating). A sidecar that does not exist
// is created only when the rating writes something (a none creates
// nothing). Stops at the first sidecar that cannot be read or written and
// answers its path and reason.
std::expected<void, std::string> write_rating(const std::filesystem::path& file, MediaType media_type,
                                              RatingTag tag, const XmpSidecarPrefs& prefs,
                                              const FolderIndex& index);

// The rating the sidecars of `file` give (the first sidecar giving one that
// is not none), none when none does; the error of the first sidecar that
// cannot be read.
std::expected<RatingTag, std::string> read_rating(const std::filesystem::path& file, MediaType media_type,
                                                  const XmpSidecarPrefs& prefs, const FolderIndex& index);

}  // namespace loupewise::sidecars
